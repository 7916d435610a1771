// The schedule of a sentence: a date, a clock time or both, maybe a range, maybe led by 安排/日期/
// 时间. Several candidates are narrowed by the words around them; a date and a clock written apart
// are joined. The result is one schedule, or issues.
import { addDaysToKey } from '../days'
import { formatMonthDay } from '../date-texts'
import {
  actionVerbAfter,
  anchoringWordIn,
  blocksAction,
  followsSentenceBreak,
  hasSentenceBreak,
  isSeparatorsOnly,
  lineAfter,
  lineBefore,
  looksLikeFalseTime,
  nounPhraseAfter,
  preparationBefore,
  sentenceAfter,
  sentenceBefore,
  textAfter,
} from './context'
import { ISSUES, timeWithoutDayIssue } from './texts'
import type { TextSpan } from './types'
import { clockMinutes, clockText, type DateHit, matchDate, matchTime, type TimeHit } from './vocabulary'

interface RangeEnd {
  nextDay: boolean
  date: DateHit | null
  time: TimeHit | null
}

export interface ScheduleCandidate extends TextSpan {
  leadIn: boolean
  date: DateHit | null
  time: TimeHit | null
  range: RangeEnd | null
  /** A clock written apart from the date and joined to it. */
  clock: TextSpan | null
}

export interface ScheduleReading {
  startAt: string
  endAt: string | null
  timed: boolean
  day: string
  label: string
  confirm: boolean
  span: TextSpan
  clockRange: TextSpan | null
}

export interface ScheduleOutcome {
  schedule: ScheduleReading | null
  issues: string[]
  /** Some schedule was written, whether or not it could be read. */
  candidatesFound: boolean
}

const LEAD_IN = /(安排日期|安排时间|安排|日期)[:：在为]?[ \t\u3000]*|时间[:：为][ \t\u3000]*/y
const LEAD_IN_START = '安日时'
const CLOCK_ON_NEXT_LINE = /[ \t\u3000]*\n[ \t\u3000]*(?:安排时间|时间)[:：]?[ \t\u3000]*/y
const RANGE_SIGN = /[ \t\u3000]*(?:到|至|-|–|—|~|～)[ \t\u3000]*/y
const NEXT_DAY = /次日|第二天/y
const PLACE_WORD = /[在于]/
/** 正在, 现在, 实在 ...: the 在 belongs to another word. */
const PLACE_WORD_TAKEN = /[正现实存就仍再需应]/

function stickyAt(pattern: RegExp, text: string, at: number): number {
  pattern.lastIndex = at
  const match = pattern.exec(text)
  return match ? at + match[0].length : -1
}

function readRangeEnd(text: string, at: number, today: string): { end: number; range: RangeEnd } | null {
  const signEnd = stickyAt(RANGE_SIGN, text, at)
  if (signEnd === -1) return null
  let pos = signEnd
  const nextDayEnd = stickyAt(NEXT_DAY, text, pos)
  const date = nextDayEnd === -1 ? matchDate(text, pos, today) : null
  if (nextDayEnd !== -1) pos = nextDayEnd
  else if (date) pos = date.end
  const time = matchTime(text, pos)
  if (time) pos = time.end
  if (nextDayEnd === -1 && !date && !time) return null
  return { end: pos, range: { nextDay: nextDayEnd !== -1, date, time } }
}

function candidateAt(text: string, at: number, today: string): ScheduleCandidate | null {
  let pos = at
  const leadEnd = LEAD_IN_START.includes(text[at] as string) ? stickyAt(LEAD_IN, text, pos) : -1
  if (leadEnd !== -1) pos = leadEnd
  const date = matchDate(text, pos, today)
  let time: TimeHit | null = null
  if (date) {
    pos = date.end
    time = matchTime(text, pos)
    const clockLineEnd = time || leadEnd === -1 ? -1 : stickyAt(CLOCK_ON_NEXT_LINE, text, pos)
    if (clockLineEnd !== -1) time = matchTime(text, clockLineEnd)
  } else {
    time = matchTime(text, pos)
    if (!time) return null
  }
  if (time) pos = time.end
  const rangeEnd = readRangeEnd(text, pos, today)
  if (rangeEnd) pos = rangeEnd.end
  return {
    start: at,
    end: pos,
    leadIn: leadEnd !== -1,
    date,
    time,
    range: rangeEnd?.range ?? null,
    clock: null,
  }
}

function isCandidate(text: string, c: ScheduleCandidate): boolean {
  if (c.date || c.leadIn) return true
  const time = c.time as TimeHit
  if (clockMinutes(time) === null) return false
  return !looksLikeFalseTime(text, time.start, time.end, time.endsInDian && time.period === null)
}

/** Widens a candidate over a 在 or 于 written right before it. */
function withPlaceWord(text: string, c: ScheduleCandidate): ScheduleCandidate {
  const before = text[c.start - 1] ?? ''
  if (!PLACE_WORD.test(before) || PLACE_WORD_TAKEN.test(text[c.start - 2] ?? '')) return c
  return { ...c, start: c.start - 1 }
}

function findCandidates(text: string, today: string): ScheduleCandidate[] {
  const found: ScheduleCandidate[] = []
  for (let at = 0; at < text.length; at += 1) {
    const c = candidateAt(text, at, today)
    if (!c) continue
    if (isCandidate(text, c)) found.push(withPlaceWord(text, c))
    at = c.end - 1
  }
  return found
}

function fullEnd(c: ScheduleCandidate): number {
  return Math.max(c.end, c.clock?.end ?? 0)
}

function isActionable(text: string, c: ScheduleCandidate): boolean {
  if (c.leadIn || isSeparatorsOnly(lineBefore(text, c.start))) return true
  const before = sentenceBefore(text, c.start)
  const after = sentenceAfter(text, fullEnd(c))
  if (blocksAction(before)) return false
  if (nounPhraseAfter(after) && preparationBefore(before)) return false
  if (c.date) return actionVerbAfter(after)
  return anchoringWordIn(before) || anchoringWordIn(after) || actionVerbAfter(after)
}

/** A candidate that reads as the subject of a noun phrase ("准备明天会议的材料") is dropped when there are several. */
function isKept(text: string, c: ScheduleCandidate): boolean {
  if (c.range || c.leadIn) return true
  const after = textAfter(text, c.end)
  if (!nounPhraseAfter(after)) return true
  const startsLine = isSeparatorsOnly(lineBefore(text, c.start))
  return !preparationBefore(sentenceBefore(text, c.start)) && !(startsLine && after.startsWith('的'))
}

function counted(text: string, candidates: ScheduleCandidate[]): ScheduleCandidate[] {
  if (candidates.length < 2) return candidates
  const kept = candidates.filter((c) => isKept(text, c))
  if (kept.length !== 1) return candidates
  const only = kept[0] as ScheduleCandidate
  const verbAfter = actionVerbAfter(sentenceAfter(text, only.end))
  return isActionable(text, only) || (followsSentenceBreak(text, only.start) && verbAfter) ? kept : candidates
}

/** Joins a date written alone with the clock written after it. */
function joined(text: string, candidates: ScheduleCandidate[]): ScheduleCandidate[] {
  const result: ScheduleCandidate[] = []
  for (let i = 0; i < candidates.length; i += 1) {
    const c = candidates[i] as ScheduleCandidate
    const next = candidates[i + 1]
    if (next && c.date && !c.time && !c.range && !next.date && !next.leadIn && next.time) {
      const between = text.slice(c.end, next.start)
      const commaOnly = /^[ \t\u3000]*[,，][ \t\u3000]*$/.test(between) && isSeparatorsOnly(lineAfter(text, next.end))
      if (commaOnly || !hasSentenceBreak(between)) {
        result.push({ ...c, time: next.time, range: next.range, clock: { start: next.start, end: next.end } })
        i += 1
        continue
      }
    }
    result.push(c)
  }
  return result
}

function stamp(day: string, minutes: number): string {
  return `${day}T${clockText(minutes)}:00`
}

function scheduleLabel(day: string, start: number | null, endDay: string | null, end: number | null): string {
  let label = `安排 ${formatMonthDay(day)}`
  if (start !== null) label += ` ${clockText(start)}`
  if (endDay === null) return label
  const endPart = [endDay !== day ? formatMonthDay(endDay) : '', end !== null ? clockText(end) : '']
    .filter((part) => part !== '')
    .join(' ')
  return endPart === '' ? label : `${label}–${endPart}`
}

/** The end's clock: without a period of its own it takes the start's when that keeps it after the start. */
function endMinutes(range: RangeEnd, startPeriod: string | null, start: number | null): number | null {
  const time = range.time as TimeHit
  const ownDefault = range.date?.evening ? '晚上' : null
  if (time.period === null && startPeriod !== null && start !== null && !range.date && !range.nextDay) {
    const inherited = clockMinutes(time, startPeriod)
    if (inherited !== null && inherited > start) return inherited
  }
  return clockMinutes(time, ownDefault)
}

function read(text: string, c: ScheduleCandidate, fallbackDay: string | null): ScheduleOutcome {
  const unclear: ScheduleOutcome = { schedule: null, issues: [ISSUES.scheduleUnclear], candidatesFound: true }
  const defaultPeriod = c.date?.evening ? '晚上' : null
  const start = c.time ? clockMinutes(c.time, defaultPeriod) : null
  if (c.time && start === null) return unclear
  const day = c.date?.day ?? fallbackDay
  if (day === null) {
    return { schedule: null, issues: [timeWithoutDayIssue(clockText(start ?? 0))], candidatesFound: true }
  }
  let endDay: string | null = null
  let end: number | null = null
  let rolled = false
  if (c.range) {
    if (c.range.time) {
      end = endMinutes(c.range, c.time?.period ?? defaultPeriod, start)
      if (end === null) return unclear
    }
    if ((start === null) !== (end === null)) return unclear
    endDay = c.range.nextDay ? addDaysToKey(day, 1) : (c.range.date?.day ?? day)
    if (!c.range.nextDay && !c.range.date && start !== null && end !== null && end < start) {
      endDay = addDaysToKey(day, 1)
      rolled = true
    }
    const ordered = start === null ? endDay >= day : endDay > day || (endDay === day && (end as number) > start)
    if (!ordered) return unclear
  }
  const actionable = isActionable(text, c)
  return {
    schedule: {
      startAt: stamp(day, start ?? 0),
      endAt: endDay === null ? null : stamp(endDay, end ?? 0),
      timed: start !== null,
      day,
      label: scheduleLabel(day, start, endDay, end),
      confirm: rolled || !actionable || (c.date?.pastMonthDay ?? false),
      span: { start: c.start, end: c.end },
      clockRange: c.clock,
    },
    issues: [],
    candidatesFound: true,
  }
}

/**
 * Reads the schedule of the text (earlier findings blanked out). `fallbackDay` is the day a clock
 * alone belongs to: the first day of a custom repeat, else the default day.
 */
export function recognizeSchedule(text: string, today: string, fallbackDay: string | null): ScheduleOutcome {
  const candidates = joined(text, counted(text, findCandidates(text, today)))
  if (candidates.length === 0) return { schedule: null, issues: [], candidatesFound: false }
  if (candidates.length > 1) return { schedule: null, issues: [ISSUES.schedules], candidatesFound: true }
  return read(text, candidates[0] as ScheduleCandidate, fallbackDay)
}
