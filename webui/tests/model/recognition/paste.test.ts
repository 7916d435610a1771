import { describe, expect, it } from 'vitest'
import { parsePastedTodos, type PastedTodo } from '../../../src/model/recognition'
import { DEFAULT_DAY, NOW } from './cases'

function items(text: string, composerWasEmpty = true, options = {}): PastedTodo[] {
  const result = parsePastedTodos(text, DEFAULT_DAY, composerWasEmpty, NOW, options)
  if (result === null || 'error' in result) throw new Error(`no items: ${JSON.stringify(result)}`)
  return result.items
}

function titles(text: string): string[] {
  return items(text).map((item) => item.title)
}

describe('parsePastedTodos', () => {
  it('splits a list at its markers and recognises each entry', () => {
    const result = items('1. 买牛奶\r\n2. 明天下午3点开会 #工作\r\n3. 背单词每天')
    expect(result.map(({ title, details }) => [title, details])).toEqual([
      ['买牛奶', []],
      ['开会', ['安排 12月19日 15:00', '标签 工作']],
      ['背单词每天', ['未确认的信息保留为文字']],
    ])
    expect(result[1]?.todo).toMatchObject({ title: '开会', notes: '', dueDate: '2026-12-19T15:00:00', tagNames: ['工作'] })
  })

  it.each([
    ['- a\n- b', ['a', 'b']],
    ['* a\n* b', ['a', 'b']],
    ['• a\n● b\n· c', ['a', 'b', 'c']],
    ['1、a\n2) b\n3）c', ['a', 'b', 'c']],
    ['12. a\n13. b', ['a', 'b']],
    ['1. 买菜\n葱姜蒜\n2. 做饭', ['买菜\n葱姜蒜', '做饭']],
  ])('reads the markers of %j', (text, expected) => {
    expect(titles(text)).toEqual(expected)
  })

  it.each([
    ['one short line', '买牛奶', true],
    ['a list pasted into a typed line', '1. a\n2. b', false],
    ['no marker on the first line', '买菜\n- 葱\n- 姜', true],
    ['a decimal is no marker', '1.5 kg 牛肉\n2.5 kg 猪肉', true],
    ['a dash without a blank is no marker', '-a\n-b', true],
  ])('leaves %s to an ordinary paste', (_name, text, composerWasEmpty) => {
    expect(parsePastedTodos(text, DEFAULT_DAY, composerWasEmpty, NOW)).toBeNull()
  })

  it('puts what does not fit the title into the notes', () => {
    const long = `${'长'.repeat(120)}\n第二行`
    const [todo] = items(long)
    expect(todo?.title).toBe('长'.repeat(100))
    expect(todo?.todo.notes).toBe(`${'长'.repeat(20)}\n第二行`)
    expect(todo?.details).toEqual(['详情备注 24 字'])
  })

  it('recognises only the first line of an entry longer than 100 characters', () => {
    const [todo] = items(`明天开会 #工作\n${'备注'.repeat(60)} #家`)
    expect(todo?.title).toBe('开会')
    expect(todo?.todo.tagNames).toEqual(['工作'])
    expect(todo?.todo.notes).toBe(`${'备注'.repeat(60)} #家`)
  })

  it('takes the raw text as the title when recognition leaves none', () => {
    const [first] = items('1. 明天下午3点\n2. 做饭')
    expect(first?.title).toBe('明天下午3点')
    expect(first?.todo.dueDate).toBe('2026-12-19T15:00:00')
  })

  it('keeps the text when recognition is cancelled, and the fields when only the title is kept', () => {
    const text = '1. 明天开会 #工作\n2. 做饭'
    expect(items(text, true, { recognitionCancelled: true })[0]).toMatchObject({ title: '明天开会 #工作', details: [] })
    const kept = items(text, true, { keepOriginalTitle: true })[0]
    expect(kept).toMatchObject({ title: '明天开会 #工作', details: ['安排 12月19日', '标签 工作'] })
    expect(kept?.todo.tagNames).toEqual(['工作'])
  })

  it.each([
    ['more than 20 entries', Array.from({ length: 21 }, (_, i) => `${i + 1}. 第${i + 1}条`).join('\n'), '一次最多识别 20 条待办，请分批粘贴。'],
    ['more than 204,000 characters', 'a'.repeat(204_001), '粘贴内容过长，请分成几段后再粘贴。'],
    ['notes of more than 5000 characters', `标题\n${'字'.repeat(5001)}`, '单条待办的详情备注最多 5000 字，请分段粘贴。'],
  ])('refuses %s', (_name, text, error) => {
    expect(parsePastedTodos(text, DEFAULT_DAY, true, NOW)).toEqual({ error })
  })

  it('accepts 20 entries and notes of exactly 5000 characters', () => {
    expect(items(Array.from({ length: 20 }, (_, i) => `- ${i}`).join('\n'))).toHaveLength(20)
    expect(items(`标题\n${'字'.repeat(5000)}`)[0]?.todo.notes).toHaveLength(5000)
  })
})
