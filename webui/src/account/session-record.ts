// The account session as the client keeps it: the service's login or session answer without its
// tokens, plus the two full phone numbers the client maintains. Pure rules over plain objects.

import { isValidPhone, phoneMatches } from './rules'

export const SESSION_LIFETIME_MS = 604_800_000

export interface AccountSession {
  userId: string
  phone?: string
  verificationPhone?: string
  recordingPhone?: string
  serverTime?: string
  [field: string]: unknown
}

/** The stored form of an answer: every field but the tokens, which live elsewhere. */
export function sessionOfAnswer(answer: Record<string, unknown>): Record<string, unknown> {
  const { accessToken: _access, refreshToken: _refresh, ...rest } = answer
  return rest
}

export function parseSession(text: string | null): AccountSession | null {
  if (text === null) return null
  try {
    const value: unknown = JSON.parse(text)
    if (typeof value !== 'object' || value === null || Array.isArray(value)) return null
    return value as AccountSession
  } catch {
    return null
  }
}

export function hasAccount(session: AccountSession | null): session is AccountSession {
  return session !== null && typeof session.userId === 'string' && session.userId !== ''
}

/** Expired once the service's time reaches its `serverTime` plus seven days; no time, no expiry. */
export function isExpired(session: AccountSession, serviceNow: number): boolean {
  if (typeof session.serverTime !== 'string') return false
  const seen = Date.parse(session.serverTime)
  if (!Number.isFinite(seen)) return false
  return serviceNow >= seen + SESSION_LIFETIME_MS
}

/**
 * Fills `verificationPhone` and `recordingPhone` of a session about to be saved. The verified
 * number stays only when it is a full number matching `phone`; the recording number (which names
 * the saved password) is `phone` itself when full, else the first candidate that matches it: the
 * session's own, the previous session's of the same account, or the only match in the login history.
 */
export function withPhones(session: AccountSession, previous: AccountSession | null, history: readonly string[]): AccountSession {
  const next: AccountSession = { ...session }
  const phone = typeof next.phone === 'string' ? next.phone : ''
  const matches = (candidate: unknown): candidate is string => typeof candidate === 'string' && phone !== '' && phoneMatches(candidate, phone)
  const samePrevious = previous !== null && previous.userId === next.userId ? previous : null

  if (!matches(next.verificationPhone)) {
    if (samePrevious && matches(samePrevious.verificationPhone)) next.verificationPhone = samePrevious.verificationPhone
    else delete next.verificationPhone
  }

  let recording: string | undefined
  if (isValidPhone(phone)) recording = phone
  else if (matches(next.recordingPhone)) recording = next.recordingPhone
  else if (samePrevious && matches(samePrevious.recordingPhone)) recording = samePrevious.recordingPhone
  else {
    const candidates = history.filter((entry) => matches(entry))
    if (candidates.length === 1) recording = candidates[0]
  }
  if (recording === undefined) delete next.recordingPhone
  else next.recordingPhone = recording
  return next
}
