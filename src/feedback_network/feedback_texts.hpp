// The refusal and failure texts of the feedback requests, shown to the user as they are. The
// network failures say the unsent content is kept: the web UI's outbox sends it again later.
#pragma once

namespace velmora::feedback_network {

inline constexpr char kNotAllowedText[] = "不允许的反馈请求";
inline constexpr char kBadAuthorizationText[] = "反馈登录凭据无效";
inline constexpr char kBadIdempotencyKeyText[] = "反馈请求编号无效";
inline constexpr char kBadShapeText[] = "反馈请求格式不正确";
inline constexpr char kBadJsonBodyText[] = "反馈内容不正确";
inline constexpr char kTooManyPartsText[] = "附件数量超出限制";
inline constexpr char kBadFileNameText[] = "附件名称不正确";
inline constexpr char kUnsupportedMimeText[] = "附件格式不支持";
inline constexpr char kAttachmentTooLargeText[] = "单张附件不能超过 2 MB";
inline constexpr char kBadEncodingText[] = "附件编码不正确";
inline constexpr char kTextTooLargeText[] = "反馈内容超出限制";
inline constexpr char kBodyTooLargeText[] = "反馈附件总大小超出限制";
inline constexpr char kClientFailedText[] = "无法初始化反馈网络";
inline constexpr char kConnectFailedText[] = "反馈网络连接失败，请稍后重试；待发送内容会保留";
inline constexpr char kSendFailedText[] = "反馈网络请求未完成，请稍后重试；待发送内容会保留";
inline constexpr char kAnswerTooLargeText[] = "反馈响应超出限制";
inline constexpr char kAnswerReadFailedText[] = "反馈响应读取失败，请重试";
inline constexpr char kAnswerNotUtf8Text[] = "反馈响应格式不正确";

}  // namespace velmora::feedback_network
