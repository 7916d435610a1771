// How the user reaches the maker's support. The address is a build setting (`VITE_VELMORA_SUPPORT_EMAIL`);
// every page that names it reads it from here.

const configured = (import.meta.env.VITE_VELMORA_SUPPORT_EMAIL as string | undefined)?.trim()

export const SUPPORT_EMAIL = configured || 'support@velmora.cn'

export function selfServiceClosureUnavailable(email: string = SUPPORT_EMAIL): string {
  return `暂不支持在应用内自助注销账号，请发送邮件至 ${email} 联系客服办理。`
}
