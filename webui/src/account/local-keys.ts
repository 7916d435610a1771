// What the account pages keep in this page's local storage: the login history, the automatic
// sign-in choice, the accepted legal texts, the SMS cooldowns per number, the device id, nicknames
// and the diagnostics installation id. Unreadable or foreign values are ignored, never trusted.

import { isValidDeviceId, isValidPhone } from './rules'

export const LOGIN_HISTORY_KEY = 'pemblor-login-account-history-v1'
export const AUTO_LOGIN_KEY = 'pemblor-auto-login-v1'
export const LEGAL_ACCEPTED_KEY = 'pemblor-legal-accepted'
export const SMS_COOLDOWNS_KEY = 'pemblor-sms-cooldowns-v1'
export const DEVICE_ID_KEY = 'pemblor-device-id'
export const NICKNAME_KEY_PREFIX = 'pemblor-nickname:'
export const INSTALLATION_ID_KEY = 'pemblor-diagnostic-installation-id'

/** The date of the legal texts the user accepts by signing in. */
export const LEGAL_EFFECTIVE_DATE = '2026-09-06'

export const LOGIN_HISTORY_LIMIT = 5
export const SMS_COOLDOWN_HORIZON_MS = 86_400_000
export const SMS_COOLDOWN_LIMIT = 32

function read(key: string): string | null {
  try {
    return localStorage.getItem(key)
  } catch {
    return null
  }
}

function write(key: string, value: string): void {
  try {
    localStorage.setItem(key, value)
  } catch {
    // A full or refused storage loses a preference, never the sign-in itself.
  }
}

function readJson(key: string): unknown {
  const text = read(key)
  if (text === null) return null
  try {
    return JSON.parse(text)
  } catch {
    return null
  }
}

// --- login history --------------------------------------------------------------------------------

/** The numbers signed in with, most recent first: valid numbers only, at most five, no repeats. */
export function readLoginHistory(): string[] {
  const stored = readJson(LOGIN_HISTORY_KEY)
  if (!Array.isArray(stored)) return []
  const phones: string[] = []
  for (const entry of stored) {
    if (isValidPhone(entry) && !phones.includes(entry)) phones.push(entry)
    if (phones.length === LOGIN_HISTORY_LIMIT) break
  }
  return phones
}

export function rememberLoginPhone(phone: string): void {
  if (!isValidPhone(phone)) return
  const phones = [phone, ...readLoginHistory().filter((entry) => entry !== phone)].slice(0, LOGIN_HISTORY_LIMIT)
  write(LOGIN_HISTORY_KEY, JSON.stringify(phones))
}

export function forgetLoginPhone(phone: string): void {
  const history = readLoginHistory()
  if (history.includes(phone)) write(LOGIN_HISTORY_KEY, JSON.stringify(history.filter((entry) => entry !== phone)))
}

// --- preferences ----------------------------------------------------------------------------------

export function readAutoLogin(): boolean {
  return read(AUTO_LOGIN_KEY) === '1'
}

export function writeAutoLogin(enabled: boolean): void {
  write(AUTO_LOGIN_KEY, enabled ? '1' : '0')
}

export function acceptLegalTexts(): void {
  write(LEGAL_ACCEPTED_KEY, LEGAL_EFFECTIVE_DATE)
}

export function legalTextsAccepted(): boolean {
  return read(LEGAL_ACCEPTED_KEY) === LEGAL_EFFECTIVE_DATE
}

export function nicknameKey(scope: string): string {
  return NICKNAME_KEY_PREFIX + scope
}

// --- ids -------------------------------------------------------------------------------------------

/** This installation's device id for the service; a new random one when absent or invalid. */
export function deviceId(): string {
  const stored = read(DEVICE_ID_KEY)
  if (isValidDeviceId(stored)) return stored
  const id = crypto.randomUUID()
  write(DEVICE_ID_KEY, id)
  return id
}

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i

/** The random id naming this installation in login diagnostics. */
export function diagnosticInstallationId(): string {
  const stored = read(INSTALLATION_ID_KEY)
  if (stored !== null && UUID.test(stored)) return stored
  const id = crypto.randomUUID()
  write(INSTALLATION_ID_KEY, id)
  return id
}

// --- SMS cooldowns ---------------------------------------------------------------------------------

/** Lowercase hexadecimal SHA-256 of the number: cooldowns are kept per number without naming it. */
export async function phoneDigest(phone: string): Promise<string> {
  const bytes = new Uint8Array(await crypto.subtle.digest('SHA-256', new TextEncoder().encode(phone)))
  return Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('')
}

const DIGEST = /^[0-9a-f]{64}$/

/** The cooldowns still running at `now`: ends within the next 24 hours, at most the last 32 written. */
export function readSmsCooldowns(now: number): Map<string, number> {
  const stored = readJson(SMS_COOLDOWNS_KEY)
  const running = new Map<string, number>()
  if (typeof stored !== 'object' || stored === null || Array.isArray(stored)) return running
  for (const [digest, end] of Object.entries(stored as Record<string, unknown>)) {
    if (!DIGEST.test(digest) || typeof end !== 'number' || !Number.isFinite(end)) continue
    if (end > now && end <= now + SMS_COOLDOWN_HORIZON_MS) running.set(digest, end)
  }
  const kept = [...running].slice(-SMS_COOLDOWN_LIMIT)
  return new Map(kept)
}

/** When the number's cooldown ends (milliseconds since the epoch), or 0 when none runs. */
export async function smsCooldownEnd(phone: string, now: number): Promise<number> {
  if (!isValidPhone(phone)) return 0
  return readSmsCooldowns(now).get(await phoneDigest(phone)) ?? 0
}

export async function startSmsCooldown(phone: string, seconds: number, now: number): Promise<number> {
  const end = now + Math.max(0, seconds) * 1000
  const digest = await phoneDigest(phone)
  const entries = readSmsCooldowns(now)
  entries.delete(digest)
  if (end > now) entries.set(digest, end)
  write(SMS_COOLDOWNS_KEY, JSON.stringify(Object.fromEntries([...entries].slice(-SMS_COOLDOWN_LIMIT))))
  return end
}
