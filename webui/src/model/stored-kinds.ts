// The value kinds the native side stores for every record field, and the coercion that brings a
// document to those kinds. The native reader refuses a whole document when one field holds a value
// of the wrong kind (NaN, a fraction where a whole number belongs, a null flag), so every save would
// fail from then on; coercing first keeps a stray value from locking the user out of saving.

import { toLocalTimestamp } from './days'
import { newRecordId } from './record-id'
import type { AppSnapshot } from './records'

export type StoredKind =
  | 'text'
  | 'optionalText'
  | 'whole'
  | 'optionalWhole'
  | 'byte'
  | 'optionalCount'
  | 'real'
  | 'optionalReal'
  | 'flag'
  | 'textList'
  | 'wholeList'
  | 'json'
  | 'jsonList'
  | 'steps'
  | 'completionChanges'

/** A field: its kind, its default, and whether an absent value stays absent. */
interface FieldRule {
  kind: StoredKind
  /** The value an absent or unusable field takes; 'newId' and 'now' are made per record. */
  fallback: unknown
  /** Left out (not filled) when absent: the native side writes it only when present. */
  optionalKey?: boolean
}

type RecordRules = Readonly<Record<string, FieldRule>>

const text = (fallback: unknown = ''): FieldRule => ({ kind: 'text', fallback })
const optionalText = (): FieldRule => ({ kind: 'optionalText', fallback: null })
const whole = (fallback = 0): FieldRule => ({ kind: 'whole', fallback })
const flag = (): FieldRule => ({ kind: 'flag', fallback: false })
const textList = (): FieldRule => ({ kind: 'textList', fallback: [] })
const NEW_ID = 'newId'
const NOW = 'now'

export const STEP_FIELDS: RecordRules = {
  id: text(),
  title: text(),
  isDone: flag(),
  notes: text(),
  priority: whole(),
  dueDate: optionalText(),
  remindAt: optionalText(),
  reminderFired: flag(),
}

export const COMPLETION_CHANGE_FIELDS: RecordRules = {
  previousCompletedAt: optionalText(),
  completedAt: text(),
  changedAt: text(),
}

export const TODO_FIELDS: RecordRules = {
  id: text(NEW_ID),
  title: text(),
  titleReferences: { kind: 'jsonList', fallback: [], optionalKey: true },
  isDone: flag(),
  progressPercent: { kind: 'byte', fallback: 0 },
  createdAt: text(NOW),
  completedAt: optionalText(),
  updatedAt: optionalText(),
  completionTimeChanges: { kind: 'completionChanges', fallback: [] },
  dueDate: optionalText(),
  dueEndDate: optionalText(),
  scheduleHasTime: { kind: 'flag', fallback: false, optionalKey: true },
  remindAt: optionalText(),
  reminderFired: flag(),
  reminderAcknowledgedAt: optionalText(),
  notes: text(),
  sortOrder: whole(),
  priority: whole(),
  categoryId: text(),
  listId: { kind: 'optionalText', fallback: null, optionalKey: true },
  tagIds: textList(),
  repeatRule: optionalText(),
  repeatAheadCount: { kind: 'optionalCount', fallback: null },
  repeatContentVersion: optionalText(),
  repeatOccurrenceEdited: { kind: 'flag', fallback: false, optionalKey: true },
  repeatSeriesId: optionalText(),
  repeatParentId: optionalText(),
  repeatOccurrenceDate: optionalText(),
  steps: { kind: 'steps', fallback: [] },
  deletedAt: optionalText(),
  isPinned: flag(),
  pinOrder: whole(),
}

export const CATEGORY_FIELDS: RecordRules = {
  privacyProtected: flag(),
  privacyLocked: flag(),
  privacyEditToken: optionalText(),
  id: text(NEW_ID),
  title: text(),
  titleReferences: { kind: 'jsonList', fallback: [], optionalKey: true },
  kind: whole(1),
  sortOrder: whole(),
  content: text(),
  createdAt: text(NOW),
  updatedAt: text(NOW),
  isFloating: flag(),
  floatLeft: { kind: 'optionalReal', fallback: null },
  floatTop: { kind: 'optionalReal', fallback: null },
  floatWidth: { kind: 'real', fallback: 300 },
  floatHeight: { kind: 'real', fallback: 340 },
  isFloatPinned: flag(),
  isArchived: flag(),
  archivedAt: optionalText(),
  archivedFromIndex: { kind: 'optionalWhole', fallback: null },
  railPinOrder: whole(),
  tagIds: textList(),
  deletedAt: optionalText(),
}

export const NOTE_FIELDS: RecordRules = {
  id: text(NEW_ID),
  title: text(),
  content: text(),
  createdAt: text(NOW),
  updatedAt: text(NOW),
  sortOrder: whole(),
}

export const TAG_FIELDS: RecordRules = {
  id: text(NEW_ID),
  name: text(),
  color: text('#E8734A'),
  sortOrder: whole(),
}

export const TEMPLATE_FIELDS: RecordRules = {
  id: text(NEW_ID),
  name: text(),
  title: text(),
  notes: text(),
  priority: whole(),
  tagIds: textList(),
  steps: { kind: 'steps', fallback: [] },
  dueOffsetDays: { kind: 'optionalWhole', fallback: null },
  createdAt: text(NOW),
  updatedAt: text(NOW),
  sortOrder: whole(),
}

export const QUICK_ADD_PRESET_FIELDS: RecordRules = {
  id: text(NEW_ID),
  name: text(),
  dueOffsetDays: { kind: 'optionalWhole', fallback: 0 },
  reminderTime: optionalText(),
  priority: whole(),
  tagIds: textList(),
  repeatRule: optionalText(),
  createdAt: text(NOW),
  updatedAt: text(NOW),
  sortOrder: whole(),
}

export const SAVED_FILTER_FIELDS: RecordRules = {
  id: text(NEW_ID),
  name: text(),
  scope: text('today'),
  listFilter: text('open'),
  tagIds: textList(),
  priorities: { kind: 'wholeList', fallback: [] },
  reminder: text('all'),
  createdAt: text(NOW),
  updatedAt: text(NOW),
  sortOrder: whole(),
}

export const ADVANCED_REMINDER_FIELDS: RecordRules = {
  id: text(NEW_ID),
  sourcePlanId: optionalText(),
  repeatUntilDone: flag(),
  todoId: text(),
  remindAt: text(NOW),
  kind: text('custom'),
  label: text(),
  offsetMinutes: { kind: 'optionalWhole', fallback: null },
  repeatIntervalMinutes: { kind: 'optionalWhole', fallback: null },
  cycleMode: { kind: 'optionalText', fallback: null, optionalKey: true },
  calendarRule: { kind: 'json', fallback: null, optionalKey: true },
  repeatRemaining: whole(),
  status: text('scheduled'),
  firedAt: optionalText(),
  dismissedAt: optionalText(),
  createdAt: text(NOW),
  updatedAt: text(NOW),
}

export const MIGRATION_FIELDS: RecordRules = {
  importedLegacyData: flag(),
  legacySource: optionalText(),
  importedAt: optionalText(),
}

/** The record lists of the document and the rules of their elements. */
export const SNAPSHOT_LISTS = {
  todos: TODO_FIELDS,
  notes: NOTE_FIELDS,
  categories: CATEGORY_FIELDS,
  tags: TAG_FIELDS,
  templates: TEMPLATE_FIELDS,
  quickAddPresets: QUICK_ADD_PRESET_FIELDS,
  savedFilters: SAVED_FILTER_FIELDS,
  advancedReminders: ADVANCED_REMINDER_FIELDS,
} as const satisfies Record<string, RecordRules>

export type SnapshotListKey = keyof typeof SNAPSHOT_LISTS

/** Whole numbers are kept within the range a double holds exactly, so they are written as integers. */
const WHOLE_MAX = Number.MAX_SAFE_INTEGER
const COUNT_MAX = 4_294_967_295

const ABSENT = Symbol('absent')
type Coerced = unknown | typeof ABSENT

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

function wholeOf(value: unknown, min: number, max: number): number | typeof ABSENT {
  if (typeof value !== 'number') return ABSENT
  // Fast path: most values are already whole and in range.
  if (Number.isSafeInteger(value) && value >= min && value <= max && !Object.is(value, -0)) return value
  if (!Number.isFinite(value)) return ABSENT
  return Math.min(max, Math.max(min, Math.trunc(value))) + 0
}

/** A whole number also from its text form ("2"), as older versions sometimes stored orders. */
function wholeFromNumberOrText(value: unknown): number | typeof ABSENT {
  const number = typeof value === 'string' && value.trim() !== '' ? Number(value) : value
  return wholeOf(number, -WHOLE_MAX, WHOLE_MAX)
}

function textOf(value: unknown): string | typeof ABSENT {
  if (typeof value === 'string') return value
  if (typeof value === 'number' && Number.isFinite(value)) return String(value)
  return ABSENT
}

/** Brings one value to a kind; ABSENT when it cannot be used (the field's default then applies). */
function coerceValue(kind: StoredKind, value: unknown, mode: CoerceMode, clock: PassClock): Coerced {
  switch (kind) {
    case 'text':
      return typeof value === 'string' ? value : textOf(value)
    case 'optionalText':
      return typeof value === 'string' || value === null ? value : textOf(value)
    case 'whole':
      return wholeFromNumberOrText(value)
    case 'optionalWhole':
      return value === null || value === undefined ? null : wholeFromNumberOrText(value)
    case 'byte':
      return wholeOf(value, 0, 255)
    case 'optionalCount':
      if (value === null || value === undefined) return null
      return wholeOf(value, 0, COUNT_MAX)
    case 'real':
      return typeof value === 'number' && Number.isFinite(value) ? value : ABSENT
    case 'optionalReal':
      return typeof value === 'number' && Number.isFinite(value) ? value : null
    case 'flag':
      return typeof value === 'boolean' ? value : ABSENT
    case 'textList':
      if (!Array.isArray(value)) return ABSENT
      return value.every((item) => typeof item === 'string') ? value : value.filter((item) => typeof item === 'string')
    case 'wholeList':
      if (!Array.isArray(value)) return ABSENT
      if (value.every((item) => Number.isSafeInteger(item) && !Object.is(item, -0))) return value
      return value.flatMap((item) => {
        const number = wholeFromNumberOrText(item)
        return number === ABSENT ? [] : [number]
      })
    case 'json':
      return value === undefined ? ABSENT : value
    case 'jsonList':
      return Array.isArray(value) ? value : ABSENT
    case 'steps':
      return Array.isArray(value) ? coerceRecords(value, STEP_FIELDS, mode, clock) : ABSENT
    case 'completionChanges':
      return Array.isArray(value) ? coerceRecords(value, COMPLETION_CHANGE_FIELDS, mode, clock) : ABSENT
  }
}

/** True for a value that is of a scalar kind as it stands (lists and records are checked in full). */
function isPlainKindValue(kind: StoredKind, value: unknown): boolean {
  switch (typeof value) {
    case 'string':
      return kind === 'text' || kind === 'optionalText'
    case 'boolean':
      return kind === 'flag'
    case 'number':
      return (kind === 'whole' || kind === 'optionalWhole') && Number.isSafeInteger(value) && value !== 0
    default:
      return value === null && (kind === 'optionalText' || kind === 'optionalWhole' || kind === 'optionalReal' || kind === 'optionalCount')
  }
}

/**
 * What the records of one pass share: "now", made once on first use, and the sets of fields that
 * records of each kind have gained so far (see `fillPendingFields`).
 */
export class PassClock {
  private text: string | undefined
  private readonly shapes = new Map<RecordRules, Set<number>>()
  now(): string {
    return (this.text ??= toLocalTimestamp(new Date()))
  }
  addedShapes(rules: RecordRules): Set<number> {
    let seen = this.shapes.get(rules)
    if (seen === undefined) {
      seen = new Set()
      this.shapes.set(rules, seen)
    }
    return seen
  }
}

function fallbackOf(rule: FieldRule, clock: PassClock): unknown {
  if (rule.fallback === NEW_ID) return newRecordId()
  if (rule.fallback === NOW) return clock.now()
  return Array.isArray(rule.fallback) ? [] : rule.fallback
}

type CompiledRules = readonly (readonly [key: string, rule: FieldRule])[]
const compiled = new WeakMap<RecordRules, CompiledRules>()

function compile(rules: RecordRules): CompiledRules {
  let entries = compiled.get(rules)
  if (entries === undefined) {
    entries = Object.entries(rules)
    compiled.set(rules, entries)
  }
  return entries
}

/**
 * Fields waiting to be filled in, as key, value, key, value, ...: the records being coerced (a
 * to-do and, inside it, its steps) each own the part above where they started.
 */
const pendingFields: unknown[] = []

/** One bit per field position, to name a set of filled fields by a number (exact up to 53 fields). */
const FIELD_BITS: readonly number[] = Array.from({ length: 53 }, (_, index) => 2 ** index)

/**
 * Fills the fields a record lacks, pending from `start` on, in rule order. Adding a field through a
 * computed key (`record[key] = value`) turns a V8 object into a slow hash table once it has gained
 * about twenty fields, unless an earlier object of the same form already took the same steps; an
 * older to-do gains about twenty at once, and every later read of it would pay for that. So the
 * first record of a pass that gains a given set of fields gets them as defined data properties
 * (which keeps it fast and lays down the path), and the records after it follow that path with
 * plain stores. A field that exists but holds undefined keeps its place either way.
 */
function fillPendingFields(record: Record<string, unknown>, start: number, shape: number, seen: Set<number>): void {
  const end = pendingFields.length
  try {
    if (seen.has(shape)) {
      for (let index = start; index < end; index += 2) record[pendingFields[index] as string] = pendingFields[index + 1]
    } else {
      seen.add(shape)
      for (let index = start; index < end; index += 2) {
        const value = pendingFields[index + 1]
        Object.defineProperty(record, pendingFields[index] as string, { value, writable: true, enumerable: true, configurable: true })
      }
    }
  } finally {
    pendingFields.length = start
  }
}

/**
 * How a record is brought to its kinds: "fill" changes it in place and fills every missing field
 * with its default (so the page holds complete records); "present" changes in place only the fields
 * that are present; "copy" makes a new record with the known fields first in stored order and the
 * other keys after them unchanged.
 */
export type CoerceMode = 'fill' | 'present' | 'copy'

export function coerceRecord(
  record: Record<string, unknown>,
  rules: RecordRules,
  mode: CoerceMode,
  clock: PassClock = new PassClock(),
): Record<string, unknown> {
  const inPlace = mode !== 'copy'
  const target: Record<string, unknown> = inPlace ? record : {}
  const entries = compile(rules)
  // Missing fields are filled after the loop, in rule order, as if set one by one.
  const pendingStart = pendingFields.length
  let shape = 0
  for (let index = 0; index < entries.length; index += 1) {
    const entry = entries[index]!
    const key = entry[0]
    const rule = entry[1]
    const current = record[key]
    if (current === undefined) {
      if (rule.optionalKey || mode === 'present') {
        if (inPlace && rule.optionalKey && Object.hasOwn(record, key)) delete record[key]
        continue
      }
      if (inPlace) {
        pendingFields.push(key, fallbackOf(rule, clock))
        shape += FIELD_BITS[index] ?? 0
      } else {
        target[key] = fallbackOf(rule, clock)
      }
      continue
    }
    // Fast path for the common case of a value already of its kind.
    if (inPlace && isPlainKindValue(rule.kind, current)) continue
    const value = coerceValue(rule.kind, current, mode, clock)
    if (value === ABSENT) {
      if (rule.optionalKey) {
        if (inPlace) delete record[key]
        continue
      }
      target[key] = fallbackOf(rule, clock)
    } else if (!inPlace || current !== value) {
      target[key] = value
    }
  }
  if (pendingFields.length > pendingStart) fillPendingFields(record, pendingStart, shape, clock.addedShapes(rules))
  if (!inPlace) {
    for (const key of Object.keys(record)) {
      if (!Object.hasOwn(rules, key) && record[key] !== undefined) target[key] = record[key]
    }
  }
  return target
}

/** The elements that are objects, each brought to its kinds; anything else is left out. */
export function coerceRecords(list: unknown[], rules: RecordRules, mode: CoerceMode, clock: PassClock = new PassClock()): unknown[] {
  if (mode !== 'copy' && list.every(isPlainObject)) {
    for (const item of list) coerceRecord(item as Record<string, unknown>, rules, mode, clock)
    return list
  }
  const result: Record<string, unknown>[] = []
  for (const item of list) if (isPlainObject(item)) result.push(coerceRecord(item, rules, mode, clock))
  if (mode === 'copy') return result
  if (result.length !== list.length) {
    list.length = 0
    list.push(...result)
  }
  return list
}

/**
 * Brings every record field of the document to its stored kind, in place: every record list is a
 * list of objects, every field holds its kind, a value that cannot be used takes the field's
 * default; a missing field is filled with its default. `alreadyDone` names lists the caller has
 * brought to their kinds itself. Returns the same document.
 */
export function coerceSnapshotKinds(snapshot: AppSnapshot, alreadyDone: readonly SnapshotListKey[] = []): AppSnapshot {
  const mode: CoerceMode = 'fill'
  const document = snapshot as unknown as Record<string, unknown>
  const version = wholeOf(document.schemaVersion, -WHOLE_MAX, WHOLE_MAX)
  document.schemaVersion = version === ABSENT ? 0 : version
  for (const [key, rules] of Object.entries(SNAPSHOT_LISTS)) {
    if (alreadyDone.includes(key as SnapshotListKey)) continue
    const list = document[key]
    document[key] = Array.isArray(list) ? coerceRecords(list, rules, mode) : []
  }
  if (!isPlainObject(document.migration)) document.migration = {}
  coerceRecord(document.migration as Record<string, unknown>, MIGRATION_FIELDS, mode)
  if (document.settings === undefined) document.settings = null
  // Null (or a value JSON writes as null) means no privacy status.
  if (Object.hasOwn(document, 'privacy') && JSON.stringify(document.privacy ?? null) === 'null') delete document.privacy
  return snapshot
}

/**
 * The document to hand to `save_snapshot`: a copy with every record field in its stored kind and
 * stored key order. Free JSON values (settings, privacy, extra step keys) are shared with the
 * original, so serialise the copy at once.
 */
export function snapshotForSave(snapshot: AppSnapshot): Record<string, unknown> {
  const document = snapshot as unknown as Record<string, unknown>
  const copy: Record<string, unknown> = {}
  if (JSON.stringify(document.privacy ?? null) !== 'null') copy.privacy = document.privacy
  const version = wholeOf(document.schemaVersion, -WHOLE_MAX, WHOLE_MAX)
  copy.schemaVersion = version === ABSENT ? 0 : version
  for (const [key, rules] of Object.entries(SNAPSHOT_LISTS)) {
    const list = document[key]
    copy[key] = Array.isArray(list) ? coerceRecords(list, rules, 'copy') : []
  }
  copy.settings = document.settings === undefined ? null : document.settings
  copy.migration = coerceRecord(isPlainObject(document.migration) ? document.migration : {}, MIGRATION_FIELDS, 'copy')
  return copy
}
