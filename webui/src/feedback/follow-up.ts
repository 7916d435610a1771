// A further message in a conversation: its check, and the idempotency key that stays the same
// while the user retries the same words and images, so the service keeps one copy.

import { FIELD_LIMITS } from './form-texts'

export const FOLLOW_UP_REFUSAL = '请输入 2–1000 字的补充内容，或添加截图'

export function followUpAllowed(text: string, imageCount: number): boolean {
  const length = text.trim().length
  if (length > FIELD_LIMITS.followUp) return false
  return imageCount > 0 || length >= 2
}

export interface FollowUpKey {
  signature: string
  key: string
}

/** The key for this text and these images: the previous one when they are unchanged. */
export function followUpKey(previous: FollowUpKey | null, text: string, imageIds: string[], uuid: () => string = () => crypto.randomUUID()): FollowUpKey {
  const signature = JSON.stringify([text.trim(), imageIds])
  return previous?.signature === signature ? previous : { signature, key: uuid() }
}
