// The pure rules of the account pages: nickname, ownership choices, field checks and the closure answers.
import { describe, expect, it } from 'vitest'
import { avatarInitial, checkNicknameEdit, isValidNickname, nicknameSaveConfirmed, reconcileProfile } from '../../src/account/nickname'
import { ownershipChoices, ownershipCounts } from '../../src/account/ownership-summary'
import { newPhoneError, passwordChangeError, phoneChangeCodeError } from '../../src/account/security-checks'
import { isClosureCode, requireClosureConfirmed, retryCountdownText } from '../../src/account/closure-rules'
import type { AccountDataActivation } from '../../src/bridge/account-data'

describe('nickname', () => {
  it.each([
    ['小明', true],
    ['一二三四五六七八九十', true],
    ['一二三四五六七八九十一', false],
    ['😀😀😀😀😀😀😀😀😀😀', true], // ten code points, twenty UTF-16 units
    ['', false],
    ['a\nb', false],
    ['a\tb', false],
    [42, false],
  ])('%j valid: %s', (value, valid) => expect(isValidNickname(value)).toBe(valid))

  it('trims an edit and refuses it while signed out or invalid', () => {
    expect(checkNicknameEdit('  小明 ', true)).toEqual({ nickname: '小明' })
    expect(checkNicknameEdit('   ', true)).toEqual({ error: '昵称需为 1–10 个字符，不能包含换行' })
    expect(checkNicknameEdit('小明', false)).toEqual({ error: '请登录后修改昵称' })
  })

  it.each([
    ['stores a valid remote nickname', { userId: 'u1', nickname: '远程' }, false, '本地', { kind: 'store', nickname: '远程' }],
    ['uploads the local one when the service has none', { userId: 'u1', nickname: '' }, false, '本地', { kind: 'upload', nickname: '本地' }],
    ['keeps when neither side has one', { userId: 'u1', nickname: null }, false, null, { kind: 'keep' }],
    ['ignores an answer for another account', { userId: 'u2', nickname: '远程' }, false, '本地', { kind: 'keep' }],
    ['ignores an answer overtaken by an edit', { userId: 'u1', nickname: '远程' }, true, '本地', { kind: 'keep' }],
    ['keeps on an invalid remote nickname', { userId: 'u1', nickname: 'x\ny' }, false, '本地', { kind: 'keep' }],
  ])('profile answer: %s', (_name, answer, edited, local, expected) => {
    expect(reconcileProfile(answer, 'u1', edited, local)).toEqual(expected)
  })

  it('confirms a save only when the answer echoes account and nickname', () => {
    expect(nicknameSaveConfirmed({ userId: 'u1', nickname: '小明' }, '小明', 'u1')).toBe(true)
    expect(nicknameSaveConfirmed({ userId: 'u1', nickname: '小红' }, '小明', 'u1')).toBe(false)
    expect(nicknameSaveConfirmed({ nickname: '小明' }, '小明', 'u1')).toBe(false)
  })

  it('takes the first character for the badge', () => {
    expect(avatarInitial(' 😀好')).toBe('😀')
    expect(avatarInitial('')).toBe('?')
  })
})

describe('ownership dialog choices', () => {
  const summary = (status: string): AccountDataActivation =>
    ({ status, todoCount: 3, noteCount: 0, attachmentCount: 2 }) as AccountDataActivation

  it.each([
    [null, '暂时无法打开数据空间', null, '返回登录', 'sign-out'],
    [summary('account_recovery_required'), '发现可能属于你的历史数据', '恢复到当前账号', '使用当前数据', 'dismiss'],
    [summary('qa_migration_required'), '发现旧版本中的内容', '恢复到当前账号', '暂不处理', 'sign-out'],
    [summary('claim_required'), '发现这台电脑上的原有内容', '恢复到当前账号', '暂不处理', 'sign-out'],
  ])('%j', (value, title, claimLabel, declineLabel, decline) => {
    expect(ownershipChoices(value)).toEqual({ title, claimLabel, declineLabel, decline })
  })

  it('counts whole numbers only', () => {
    const counts = ownershipCounts({ status: 'claim_required', todoCount: 4.7, noteCount: -1, attachmentCount: Number.NaN })
    expect(counts).toEqual([
      { label: '待办', count: 4 },
      { label: '便签', count: 0 },
      { label: '图片', count: 0 },
    ])
  })
})

describe('security page checks', () => {
  it.each([
    ['', '请输入新手机号'],
    ['1380000000', '请输入正确的 11 位手机号'],
    ['12800000000', '请输入正确的 11 位手机号'],
    ['13800000000', ''],
  ])('new phone %j', (phone, error) => expect(newPhoneError(phone)).toBe(error))

  it.each([
    ['123', '验证码错误或格式不正确'],
    ['1234', ''],
    ['12345678', ''],
    ['123456789', '验证码错误或格式不正确'],
    ['12a4', '验证码错误或格式不正确'],
  ])('phone change code %j', (code, error) => expect(phoneChangeCodeError(code)).toBe(error))

  it.each([
    [{ current: 'short', next: 'newpass12', confirmation: 'newpass12' }, '当前密码应为 8–16 个字符'],
    [{ current: 'oldpass12', next: 'new', confirmation: 'new' }, '新密码需要 8–16 个字符'],
    [{ current: 'oldpass12', next: 'a'.repeat(17), confirmation: 'a'.repeat(17) }, '新密码需要 8–16 个字符'],
    [{ current: 'oldpass12', next: 'new pass12', confirmation: 'new pass12' }, '密码不能包含空格'],
    [{ current: 'oldpass12', next: 'newpass12', confirmation: 'newpass13' }, '两次输入的新密码不一致'],
    [{ current: 'oldpass12', next: '密码密码密码密码', confirmation: '密码密码密码密码' }, ''],
  ])('password change %j', (fields, error) => expect(passwordChangeError(fields)).toBe(error))
})

describe('closure answers', () => {
  it('requires the service to confirm the closure of this very account', () => {
    expect(() => requireClosureConfirmed({ closed: true, userId: 'u1' }, 'u1')).not.toThrow()
    for (const answer of [{ closed: true, userId: 'u2' }, { closed: 'true', userId: 'u1' }, { userId: 'u1' }]) {
      expect(() => requireClosureConfirmed(answer, 'u1')).toThrow('账号服务尚未确认注销，请稍后核对')
    }
  })

  it('accepts only six digits and counts down in seconds', () => {
    expect(['123456', '12345', '1234567', '12345a'].map(isClosureCode)).toEqual([true, false, false, false])
    expect(retryCountdownText(42)).toBe('42 秒后重试')
  })
})
