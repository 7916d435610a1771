// Reminder phrases: "提前10分钟提醒", "半小时后提醒我", "明天9点提醒", "提醒我下午3点". They are found
// first (so the schedule search does not take their time) and timed once the schedule is known.
import { addDaysToKey, toLocalTimestamp } from '../days'
import { formatMonthDayTime } from '../date-texts'
import { isSeparatorsOnly, lineBefore, looksLikeFalseTime, textBefore } from './context'
import { ISSUES } from './texts'
import {
  clockMinutes,
  type DateHit,
  type DurationHit,
  matchDate,
  matchDuration,
  matchTime,
  type TimeHit,
} from './vocabulary'

export type ReminderPhrase =
  | { kind: 'advance'; start: number; end: number; duration: DurationHit }
  | { kind: 'relative'; start: number; end: number; duration: DurationHit }
  | { kind: 'clock'; start: number; end: number; date: DateHit | null; time: TimeHit }

const REMIND = /提醒我?/y

function remindEnd(text: string, at: number): number {
  if (text[at] !== '提') return -1
  REMIND.lastIndex = at
  const match = REMIND.exec(text)
  return match ? at + match[0].length : -1
}

function advanceAt(text: string, at: number): ReminderPhrase | null {
  if (!text.startsWith('提前', at)) return null
  const duration = matchDuration(text, at + 2)
  const end = duration ? remindEnd(text, duration.end) : -1
  return duration && end !== -1 ? { kind: 'advance', start: at, end, duration } : null
}

function relativeAt(text: string, at: number): ReminderPhrase | null {
  const duration = matchDuration(text, at)
  if (!duration || text[duration.end] !== '后') return null
  const end = remindEnd(text, duration.end + 1)
  return end === -1 ? null : { kind: 'relative', start: at, end, duration }
}

function clockBeforeAt(text: string, at: number, today: string): ReminderPhrase | null {
  const date = matchDate(text, at, today)
  const time = matchTime(text, date ? date.end : at)
  if (!time) return null
  const end = remindEnd(text, time.end)
  if (end === -1) return null
  if (!date && looksLikeFalseTime(text, time.start, time.end, time.endsInDian && time.period === null)) return null
  return { kind: 'clock', start: at, end, date, time }
}

function clockAfterAt(text: string, at: number, today: string): ReminderPhrase | null {
  const lead = remindEnd(text, at)
  if (lead === -1) return null
  const date = matchDate(text, lead, today)
  const time = matchTime(text, date ? date.end : lead)
  return time ? { kind: 'clock', start: at, end: time.end, date, time } : null
}

/** Every reminder phrase, left to right, the longest at each place. */
export function findReminderPhrases(text: string, today: string): ReminderPhrase[] {
  const found: ReminderPhrase[] = []
  for (let at = 0; at < text.length; at += 1) {
    let best: ReminderPhrase | null = null
    for (const phrase of [
      advanceAt(text, at),
      relativeAt(text, at),
      clockBeforeAt(text, at, today),
      clockAfterAt(text, at, today),
    ]) {
      if (phrase && (!best || phrase.end > best.end)) best = phrase
    }
    if (!best) continue
    found.push(best)
    at = best.end - 1
  }
  return found
}

/** What the reminder is timed from: the schedule, else a repeat's first day. */
export interface ReminderAnchor {
  day: string
  /** Start of a timed schedule, local. */
  timedStart: string | null
}

export interface ReminderReading {
  at: string
  label: string
  anchorId: string | null
  confirm: boolean
  issue: string | null
}

function localAt(day: string, minutes: number): Date {
  return new Date(Number(day.slice(0, 4)), Number(day.slice(5, 7)) - 1, Number(day.slice(8, 10)), 0, minutes)
}

function seconds(date: Date): string {
  return toLocalTimestamp(date).slice(0, 19)
}

const MORNING = 8 * 60 + 30

function advanceTime(duration: DurationHit, anchor: ReminderAnchor | null): string | null {
  if (!anchor) return null
  if (anchor.timedStart) {
    if (duration.inDays) {
      const day = addDaysToKey(anchor.timedStart.slice(0, 10), -duration.minutes / 1440)
      return `${day}${anchor.timedStart.slice(10)}`
    }
    const start = new Date(anchor.timedStart)
    start.setMinutes(start.getMinutes() - duration.minutes)
    return seconds(start)
  }
  if (!duration.inDays) return null
  return seconds(localAt(addDaysToKey(anchor.day, -duration.minutes / 1440), MORNING))
}

/** A comma, semicolon or full stop right before the phrase (blanks aside). */
function afterPause(text: string, at: number): boolean {
  return /[,，;；。.]$/.test(textBefore(text, at).trimEnd())
}

/**
 * Times one reminder phrase. `text` has the other findings blanked out; `dayFallback` is the
 * default day, else today.
 */
export function timeReminder(
  phrase: ReminderPhrase,
  text: string,
  anchor: ReminderAnchor | null,
  anchorItemId: string | null,
  dayFallback: string,
  now: Date,
): ReminderReading {
  let at: string | null
  let anchorId: string | null = null
  if (phrase.kind === 'advance') {
    at = advanceTime(phrase.duration, anchor)
    anchorId = anchorItemId
    if (at === null) return { at: '', label: '', anchorId, confirm: false, issue: ISSUES.advanceNeedsTime }
  } else if (phrase.kind === 'relative') {
    at = seconds(new Date(now.getTime() + phrase.duration.minutes * 60_000))
  } else {
    const minutes = clockMinutes(phrase.time, phrase.date?.evening ? '晚上' : null)
    if (!phrase.date) anchorId = anchorItemId
    const day = phrase.date?.day ?? anchor?.day ?? dayFallback
    at = minutes === null ? null : seconds(localAt(day, minutes))
    if (at === null) return { at: '', label: '', anchorId, confirm: false, issue: ISSUES.reminderUnclear }
  }
  const standsAlone = isSeparatorsOnly(lineBefore(text, phrase.start)) || afterPause(text, phrase.start)
  return {
    at,
    label: `提醒 ${formatMonthDayTime(at)}`,
    anchorId,
    confirm: phrase.kind !== 'advance' && !standsAlone,
    issue: new Date(at).getTime() > now.getTime() ? null : ISSUES.reminderPast,
  }
}
