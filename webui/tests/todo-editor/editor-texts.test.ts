import { describe, expect, it } from 'vitest'
import { counterText, headerTitle, recordSavedAt, saveStatusText } from '../../src/todo-editor/window/editor-texts'

describe('the editor window texts', () => {
  it.each([
    [false, false, '编辑待办'],
    [true, false, '编辑子任务'],
    [false, true, '查看待办'],
    [true, true, '查看子任务'],
  ])('heading of a sub-task %s, viewing %s: %s', (isStep, viewing, text) => {
    expect(headerTitle(isStep, viewing)).toBe(text)
  })

  it.each([
    [99, '99/100'],
    [100, '已达上限 100/100'],
  ])('counter at %i characters', (length, text) => {
    expect(counterText(length, 100)).toBe(text)
  })

  const at = new Date(2026, 4, 1, 7, 5, 9).getTime()
  it.each([
    ['a failed save while pending', { pending: true, failed: true, savedAt: at }, false, '保存失败，正在重试'],
    ['pending', { pending: true, failed: false, savedAt: at }, false, '保存中...'],
    ['saved', { pending: false, failed: false, savedAt: at }, false, '已保存 07:05:09'],
    ['no save time', { pending: false, failed: false, savedAt: null }, false, '已加载最新内容'],
    ['viewing', { pending: true, failed: false, savedAt: at }, true, ''],
  ])('save status: %s', (_name, state, viewing, text) => {
    expect(saveStatusText(state, viewing)).toBe(text)
  })

  it('takes the record time from updatedAt, else createdAt, else none', () => {
    expect(recordSavedAt({ updatedAt: '2026-05-01T07:05:09', createdAt: '2026-01-01T00:00:00' })).toBe(at)
    expect(recordSavedAt({ updatedAt: null, createdAt: '2026-05-01T07:05:09' })).toBe(at)
    expect(recordSavedAt({ updatedAt: 'garbage' })).toBeNull()
  })
})
