// The to-do recogniser: finds tags, a reminder, a repeat rule, a priority and a schedule in one
// sentence, in that order; each search runs on the text with the earlier findings blanked out, so
// no two findings overlap. Pure; never throws on any text.
import { formatMonthDay } from '../date-texts'
import { dayKey } from '../days'
import { customRuleMatchesDay, parseCustomRepeatRule } from '../repeat'
import { blankOut, lineBefore, MASK } from './context'
import { findPriorities } from './priority'
import { findReminderPhrases, type ReminderAnchor, type ReminderPhrase, timeReminder } from './reminder'
import { type CustomRepeat, customRuleFor, findCustomRepeats, findSimpleRepeats, type RepeatPhrase } from './repeats'
import { recognizeSchedule } from './schedule'
import { findTags } from './tags'
import { ISSUES, PRIORITY_NAMES } from './texts'
import type {
  RecognitionResult,
  RecognizedItem,
  RecognizedKind,
  ReminderItem,
  RepeatItem,
  ScheduleItem,
  TextSpan,
} from './types'
import { matchDate, matchTime } from './vocabulary'

const KIND_ORDER: readonly RecognizedKind[] = ['schedule', 'reminder', 'priority', 'repeat', 'tag']

function itemId(kind: RecognizedKind, span: TextSpan): string {
  return `${kind}-${span.start}-${span.end}`
}

/** Full-width digits read as ASCII; reference spans masked (same length, so spans stay valid). */
function prepared(text: string, referenceSpans: readonly TextSpan[]): string {
  let result = text.replace(/[０-９]/g, (digit) => String.fromCharCode(digit.charCodeAt(0) - 0xfee0))
  for (const span of referenceSpans) {
    const start = Math.max(0, Math.min(result.length, span.start))
    const end = Math.max(start, Math.min(result.length, span.end))
    result = result.slice(0, start) + MASK.repeat(end - start) + result.slice(end)
  }
  return result
}

const EDGE_SEPARATORS = /^[ \t\u3000,，、:：;；]+|[ \t\u3000,，、:：;；]+$/g

/** A repeat that stands alone: led by 重复, after a comma or semicolon, or after nothing but a day and time. */
function repeatStandsAlone(text: string, phrase: RepeatPhrase, today: string): boolean {
  if (phrase.led) return true
  const before = lineBefore(text, phrase.start)
  if (/[,，;；][ \t\u3000]*$/.test(before)) return true
  const core = before.replace(EDGE_SEPARATORS, '')
  if (core === '') return true
  const date = matchDate(core, 0, today)
  let pos = date ? date.end : 0
  while (date && /[ \t\u3000]/.test(core[pos] ?? '')) pos += 1
  const time = matchTime(core, pos)
  if (time) pos = time.end
  return (date !== null || time !== null) && pos === core.length
}

/**
 * The custom repeat item, timed from the schedule's day (else the default day, else today), or the
 * issue that keeps it from being one.
 */
function customRepeatItem(
  custom: CustomRepeat,
  schedule: ScheduleItem | null,
  scheduleWritten: boolean,
  work: string,
  fallbackDay: string,
  today: string,
): RepeatItem | string {
  const referenceDay = schedule ? schedule.startAt.slice(0, 10) : fallbackDay
  const built = customRuleFor(custom.shape, referenceDay)
  if (built === null) return ISSUES.repeatUnsupported
  if (scheduleWritten && !schedule) return ISSUES.repeatMismatch
  if (schedule && !customRuleMatchesDay(parseCustomRepeatRule(built.rule), referenceDay)) return ISSUES.repeatMismatch
  return {
    id: itemId('repeat', custom),
    kind: 'repeat',
    start: custom.start,
    end: custom.end,
    label: `重复 ${custom.pattern}${schedule ? '' : ` · 首次 ${formatMonthDay(built.firstDay)}`}`,
    confirm: !repeatStandsAlone(work, custom, today) || (schedule?.confirm ?? false),
    rule: built.rule,
    firstDay: built.firstDay,
  }
}

/** The reminder item of the one reminder phrase, timed from the schedule or the repeat's first day. */
function reminderItem(
  phrase: ReminderPhrase,
  work: string,
  schedule: ScheduleItem | null,
  repeat: RepeatItem | null,
  fallbackDay: string,
  now: Date,
): { item: ReminderItem | null; issue: string | null } {
  let anchor: ReminderAnchor | null = null
  if (schedule) anchor = { day: schedule.startAt.slice(0, 10), timedStart: schedule.timed ? schedule.startAt : null }
  else if (repeat?.firstDay) anchor = { day: repeat.firstDay, timedStart: null }
  const reading = timeReminder(phrase, work, anchor, schedule?.id ?? repeat?.id ?? null, fallbackDay, now)
  if (reading.at === '') return { item: null, issue: reading.issue }
  return {
    item: {
      id: itemId('reminder', phrase),
      kind: 'reminder',
      start: phrase.start,
      end: phrase.end,
      label: reading.label,
      confirm: reading.confirm,
      at: reading.at,
      anchorId: reading.anchorId,
    },
    issue: reading.issue,
  }
}

export function recognizeTodoText(
  text: string,
  defaultDay: string | null,
  now: Date,
  referenceSpans: readonly TextSpan[] = [],
): RecognitionResult {
  if (typeof text !== 'string' || text.trim() === '' || Number.isNaN(now.getTime())) return { items: [], issues: [] }
  const today = dayKey(now)
  let work = prepared(text, referenceSpans)
  const items: RecognizedItem[] = []
  const issues: string[] = []
  const addIssue = (issue: string): void => {
    if (!issues.includes(issue)) issues.push(issue)
  }
  const blank = (spans: readonly (TextSpan | null)[]): void => {
    work = blankOut(work, spans)
  }

  const tags = findTags(work)
  for (const tag of tags) {
    items.push({ id: itemId('tag', tag), kind: 'tag', start: tag.start, end: tag.end, label: `标签 ${tag.name}`, confirm: false, name: tag.name })
  }
  blank(tags)

  const reminderPhrases = findReminderPhrases(work, today)
  blank(reminderPhrases)

  const customs = findCustomRepeats(work)
  blank(customs)
  const simples = findSimpleRepeats(work)
  if (customs.length + simples.length > 1) addIssue(ISSUES.repeats)
  const simple = customs.length === 0 && simples.length === 1 ? simples[0] : undefined
  let repeat: RepeatItem | null = null
  if (simple) {
    repeat = {
      id: itemId('repeat', simple),
      kind: 'repeat',
      start: simple.start,
      end: simple.end,
      label: `重复 ${simple.pattern}`,
      confirm: !repeatStandsAlone(work, simple, today),
      rule: simple.rule,
      firstDay: null,
    }
  }
  blank(simples)

  const priorities = findPriorities(work)
  if (priorities.length > 1) addIssue(ISSUES.priorities)
  const priority = priorities.length === 1 ? priorities[0] : undefined
  if (priority) {
    items.push({ id: itemId('priority', priority), kind: 'priority', start: priority.start, end: priority.end, label: PRIORITY_NAMES[priority.value] as string, confirm: false, value: priority.value })
  }
  blank(priorities)

  const custom = customs.length === 1 && simples.length === 0 ? (customs[0] as CustomRepeat) : null
  const customDay = custom ? (customRuleFor(custom.shape, defaultDay ?? today)?.firstDay ?? null) : null
  const outcome = recognizeSchedule(work, today, customDay ?? defaultDay)
  outcome.issues.forEach(addIssue)
  let schedule: ScheduleItem | null = null
  if (outcome.schedule) {
    const reading = outcome.schedule
    schedule = {
      id: itemId('schedule', reading.span),
      kind: 'schedule',
      ...reading.span,
      label: reading.label,
      confirm: reading.confirm,
      startAt: reading.startAt,
      endAt: reading.endAt,
      timed: reading.timed,
      clockRange: reading.clockRange,
    }
    items.push(schedule)
    blank([reading.span, reading.clockRange])
  }

  if (custom) {
    const built = customRepeatItem(custom, schedule, outcome.candidatesFound, work, defaultDay ?? today, today)
    if (typeof built === 'string') addIssue(built)
    else repeat = built
  }
  if (repeat) items.push(repeat)

  if (reminderPhrases.length > 1) addIssue(ISSUES.reminders)
  const phrase = reminderPhrases.length === 1 ? reminderPhrases[0] : undefined
  if (phrase) {
    const reminder = reminderItem(phrase, work, schedule, repeat, defaultDay ?? today, now)
    if (reminder.issue) addIssue(reminder.issue)
    if (reminder.item) items.push(reminder.item)
  }

  if (repeat && repeat.firstDay === null && !schedule && defaultDay === null) addIssue(ISSUES.repeatNeedsDay)

  items.sort((a, b) => KIND_ORDER.indexOf(a.kind) - KIND_ORDER.indexOf(b.kind) || a.start - b.start)
  return { items, issues }
}
