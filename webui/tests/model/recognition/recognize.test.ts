import { describe, expect, it } from 'vitest'
import { toLocalTimestamp } from '../../../src/model/days'
import {
  applyRecognition,
  recognizeTodoText,
  type RecognizedItem,
  type RepeatItem,
  type ScheduleItem,
} from '../../../src/model/recognition'
import { parseCustomRepeatRule } from '../../../src/model/repeat'
import { DEFAULT_DAY, NOW, RECOGNITION_CASES } from './cases'

function chip(item: RecognizedItem): string {
  return item.confirm ? `${item.label} ?` : item.label
}

function recognized(text: string, defaultDay: string | null = DEFAULT_DAY, now = NOW) {
  return recognizeTodoText(text, defaultDay, now)
}

function only<K extends RecognizedItem['kind']>(text: string, kind: K, defaultDay: string | null = DEFAULT_DAY) {
  const items = recognized(text, defaultDay).items.filter((item) => item.kind === kind)
  expect(items).toHaveLength(1)
  return items[0] as Extract<RecognizedItem, { kind: K }>
}

describe('recognizeTodoText', () => {
  it.each(RECOGNITION_CASES)('$text', ({ text, chips, issues = [], title, defaultDay = DEFAULT_DAY }) => {
    const result = recognized(text, defaultDay)
    expect(result.items.map(chip)).toEqual(chips)
    expect(result.issues).toEqual(issues)
    expect(applyRecognition(text, result.items, defaultDay).title).toBe(title)
  })

  it.each([
    ['明天下午3点开会', '2026-12-19T15:00:00', null, true],
    ['明天22:00-1:00', '2026-12-19T22:00:00', '2026-12-20T01:00:00', true],
    ['今晚10点到次日2点 值班', '2026-12-18T22:00:00', '2026-12-19T02:00:00', true],
    ['明天到后天 出差', '2026-12-19T00:00:00', '2026-12-20T00:00:00', false],
    ['周末 大扫除', '2026-12-20T00:00:00', null, false],
  ])('schedules %s from %s to %s', (text, startAt, endAt, timed) => {
    const schedule = only(text, 'schedule')
    expect([schedule.startAt, schedule.endAt, schedule.timed]).toEqual([startAt, endAt, timed])
  })

  it('keeps a clock written apart from its date as the schedule clock span', () => {
    const schedule = only('明天 下午3点 开会', 'schedule')
    expect([schedule.start, schedule.end]).toEqual([0, 2])
    expect(schedule.clockRange).toEqual({ start: 3, end: 7 })
  })

  it('gives every item the id kind-start-end and sorts by kind, then start', () => {
    const { items } = recognized('#工作 明天下午3点开会 !高 #家')
    expect(items.map((item) => item.id)).toEqual(['schedule-4-10', 'priority-13-15', 'tag-0-3', 'tag-16-18'])
  })

  it.each([
    // weekdays listed, or the reference day's weekday; Sunday is 0
    ['每周一、三 复盘', DEFAULT_DAY, 'weekdays', [1, 3], undefined, undefined, '2026-12-21'],
    ['每周日 大扫除', DEFAULT_DAY, 'weekdays', [0], undefined, undefined, '2026-12-20'],
    ['每两周的周三 例会', DEFAULT_DAY, 'weekdays', [3], 2, undefined, '2026-12-30'],
    ['每3周 复盘', '2026-12-22', 'weekdays', [2], 3, undefined, '2026-12-22'],
    ['每月15号 还信用卡', DEFAULT_DAY, 'dates', [], undefined, [15], '2027-01-15'],
  ])('builds the custom rule of %s', (text, defaultDay, mode, weekdays, weekInterval, dates, firstDay) => {
    const repeat = only(text, 'repeat', defaultDay) as RepeatItem
    const rule = parseCustomRepeatRule(repeat.rule)
    expect(rule).toMatchObject({ scope: 'yearly', year: 2026, months: [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12], mode, weekdays, lastDay: false, skipHolidays: false, start: defaultDay })
    expect(rule?.weekInterval).toBe(weekInterval)
    if (dates) expect(rule?.dates).toEqual(dates)
    expect(repeat.firstDay).toBe(firstDay)
  })

  it('starts a custom rule at the schedule day when there is one', () => {
    const repeat = only('每周一 9点 例会', 'repeat')
    expect(repeat.firstDay).toBe('2026-12-21')
    expect(parseCustomRepeatRule(repeat.rule)?.start).toBe('2026-12-21')
  })

  it('times an advance reminder from the schedule and makes it depend on it', () => {
    const { items } = recognized('明天下午3点开会，提前半小时提醒')
    const schedule = items.find((item) => item.kind === 'schedule') as ScheduleItem
    expect(items.find((item) => item.kind === 'reminder')).toMatchObject({ at: '2026-12-19T14:30:00', anchorId: schedule.id, confirm: false })
  })

  it('subtracts days of an advance reminder as calendar days across a clock change', () => {
    // Europe/Berlin moves its clocks on 2026-03-29; the day before still reminds at 09:00.
    const reminder = only('3月30日9点开会，提前1天提醒', 'reminder')
    expect(reminder.at).toBe('2026-03-29T09:00:00')
  })

  it('anchors a clock-only reminder to the schedule or repeat and a dated one to nothing', () => {
    const timeOnly = recognized('明天开会，提醒我8点')
    expect(timeOnly.items.find((item) => item.kind === 'reminder')).toMatchObject({ at: '2026-12-19T08:00:00', anchorId: 'schedule-0-2' })
    const onRepeat = recognized('每周二 跑步，提醒我7点')
    expect(onRepeat.items.find((item) => item.kind === 'reminder')).toMatchObject({ at: '2026-12-22T07:00:00', anchorId: 'repeat-0-3' })
    expect(only('提醒我明天9点打电话', 'reminder').anchorId).toBeNull()
  })

  it('reads a relative reminder from now, to the second', () => {
    const now = new Date(2026, 11, 18, 10, 0, 42)
    const { items } = recognizeTodoText('半小时后提醒我喝水', DEFAULT_DAY, now)
    expect(items[0]).toMatchObject({ kind: 'reminder', at: toLocalTimestamp(now.getTime() + 30 * 60_000).slice(0, 19) })
  })

  it('never recognises inside a title reference', () => {
    const text = '看@明天下午3点的会议纪要 #工作'
    const { items } = recognizeTodoText(text, DEFAULT_DAY, NOW, [{ start: 1, end: 13 }])
    expect(items.map((item) => item.label)).toEqual(['标签 工作'])
  })

  it('finds nothing in blank text and in an invalid moment', () => {
    expect(recognized('   ')).toEqual({ items: [], issues: [] })
    expect(recognizeTodoText('明天开会', DEFAULT_DAY, new Date(Number.NaN))).toEqual({ items: [], issues: [] })
  })

  it('never throws and keeps every span inside the text and apart from the others', () => {
    const alphabet = [...'0123456789明天后下周一三日月号点半分钟小时到-:：#＃!！高中低每隔提前醒我安排在于，, \n的会议准备标签优先级紧急重复次']
    let seed = 7
    const random = (n: number): number => {
      seed = (seed * 1103515245 + 12345) % 2147483648
      return seed % n
    }
    for (let round = 0; round < 2000; round += 1) {
      const text = Array.from({ length: 1 + random(30) }, () => alphabet[random(alphabet.length)]).join('')
      const { items } = recognized(text)
      const spans = items.flatMap((item) => [item, ...(item.kind === 'schedule' && item.clockRange ? [item.clockRange] : [])])
      spans.sort((a, b) => a.start - b.start)
      spans.forEach((span, i) => {
        expect(span.start).toBeGreaterThanOrEqual(0)
        expect(span.end).toBeLessThanOrEqual(text.length)
        if (i > 0) expect(span.start).toBeGreaterThanOrEqual((spans[i - 1] as { end: number }).end)
      })
      expect(() => applyRecognition(text, items, DEFAULT_DAY)).not.toThrow()
    }
  })
})
