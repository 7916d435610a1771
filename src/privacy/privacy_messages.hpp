// The user-facing error texts of the private data cipher and its sealed forms. Callers show them as
// they are; the ones ending in "原内容不会被覆盖" promise that nothing stored was changed.
#pragma once

namespace velmora::privacy::messages {

inline constexpr char kKeyUnavailable[] = "隐私密钥暂不可用";
inline constexpr char kKeyMissing[] = "未找到隐私密钥，请使用原 macOS 用户和钥匙串打开；原内容不会被覆盖";
inline constexpr char kKeyDamaged[] = "隐私密钥损坏，原内容不会被覆盖";
inline constexpr char kRandomUnavailable[] = "安全随机数服务不可用";
inline constexpr char kCipherUnavailable[] = "隐私加密服务不可用";
inline constexpr char kSealedDataInvalid[] = "隐私保护数据格式无效";
inline constexpr char kAuthenticationFailed[] = "隐私数据校验失败，原内容不会被覆盖";
inline constexpr char kEncryptFailed[] = "无法加密隐私数据";
inline constexpr char kEnvelopeMalformed[] = "隐私数据格式异常，已停止读取";
inline constexpr char kPlaintextNotUtf8[] = "隐私数据格式异常";

}  // namespace velmora::privacy::messages
