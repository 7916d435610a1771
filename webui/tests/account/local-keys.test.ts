// What the sign-in pages keep in local storage: the login history and the SMS cooldowns are read
// defensively, since another version or a hand edit may have left anything there.
import { afterEach, describe, expect, it } from 'vitest'
import {
  DEVICE_ID_KEY,
  LOGIN_HISTORY_KEY,
  SMS_COOLDOWNS_KEY,
  deviceId,
  phoneDigest,
  readLoginHistory,
  readSmsCooldowns,
  rememberLoginPhone,
  smsCooldownEnd,
  startSmsCooldown,
} from '../../src/account/local-keys'
import { isValidPassword, isValidPhone } from '../../src/account/rules'

const NOW = 1_800_000_000_000
const DAY = 86_400_000

afterEach(() => localStorage.clear())

describe('the login history', () => {
  it('holds at most five valid numbers, most recent first, without repeats', () => {
    localStorage.setItem(LOGIN_HISTORY_KEY, JSON.stringify(['13800000001', 'x', 12345678901, '23800000000', '13800000001', '13800000002']))
    expect(readLoginHistory()).toStrictEqual(['13800000001', '13800000002'])
    for (const n of [3, 4, 5, 6, 7]) rememberLoginPhone(`1380000000${n}`)
    rememberLoginPhone('13800000004')
    rememberLoginPhone('not a phone')
    expect(readLoginHistory()).toStrictEqual(['13800000004', '13800000007', '13800000006', '13800000005', '13800000003'])
  })

  it.each(['{"a":1}', 'not json', 'null'])('reads %s as empty', (stored) => {
    localStorage.setItem(LOGIN_HISTORY_KEY, stored)
    expect(readLoginHistory()).toStrictEqual([])
  })
})

describe('SMS cooldowns', () => {
  it('are kept per number under its SHA-256 and do not block another number', async () => {
    const end = await startSmsCooldown('13800000000', 60, NOW)
    expect(end).toBe(NOW + 60_000)
    const stored = JSON.parse(localStorage.getItem(SMS_COOLDOWNS_KEY) ?? '{}')
    expect(Object.keys(stored)).toStrictEqual([await phoneDigest('13800000000')])
    expect(Object.keys(stored)[0]).toMatch(/^[0-9a-f]{64}$/)
    await expect(smsCooldownEnd('13800000000', NOW + 1_000)).resolves.toBe(NOW + 60_000)
    await expect(smsCooldownEnd('13900000000', NOW + 1_000)).resolves.toBe(0)
    await expect(smsCooldownEnd('13800000000', NOW + 60_000)).resolves.toBe(0)
  })

  it.each([
    ['ended already', NOW - 1, false],
    ['ending now', NOW, false],
    ['ending in a day', NOW + DAY, true],
    ['ending more than a day ahead', NOW + DAY + 1, false],
    ['not a number', '1800000060000', false],
  ])('an entry %s is kept: %s', async (_case, end, kept) => {
    const digest = await phoneDigest('13800000000')
    localStorage.setItem(SMS_COOLDOWNS_KEY, JSON.stringify({ [digest]: end, short: NOW + 5 }))
    expect([...readSmsCooldowns(NOW).keys()]).toStrictEqual(kept ? [digest] : [])
  })

  it('keeps the last 32 written', async () => {
    for (let i = 0; i < 34; i += 1) await startSmsCooldown(`138000000${String(i).padStart(2, '0')}`, 60, NOW)
    const kept = readSmsCooldowns(NOW)
    expect(kept.size).toBe(32)
    expect(kept.has(await phoneDigest('13800000000'))).toBe(false)
    expect(kept.has(await phoneDigest('13800000033'))).toBe(true)
  })
})

describe('rules', () => {
  it.each([
    ['13800000000', true],
    ['19912345678', true],
    ['12800000000', false],
    ['1380000000', false],
    ['138000000000', false],
    ['23800000000', false],
    [' 13800000000', false],
  ])('phone %s valid: %s', (phone, valid) => expect(isValidPhone(phone)).toBe(valid))

  it.each([
    ['abcdefgh', true],
    ['abcdefg', false],
    ['a'.repeat(16), true],
    ['a'.repeat(17), false],
    ['密码密码密码密码', true],
    ['😀😀😀😀😀😀😀😀', true],
    ['😀'.repeat(9) + 'abcdefgh', false],
    ['abcd efgh', false],
    ['abcdefgh\t', false],
  ])('password %s valid: %s', (password, valid) => expect(isValidPassword(password)).toBe(valid))

  it('keeps a valid device id and replaces a short one', () => {
    localStorage.setItem(DEVICE_ID_KEY, 'short')
    const made = deviceId()
    expect(made).toMatch(/^[0-9a-f-]{36}$/)
    expect(deviceId()).toBe(made)
    localStorage.setItem(DEVICE_ID_KEY, 'd'.repeat(128))
    expect(deviceId()).toBe('d'.repeat(128))
  })
})
