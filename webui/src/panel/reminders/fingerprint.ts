// The fingerprint of everything that moves the next reminder: when it changes, the reminder timer
// is set again. Only the fields the reminder rules read are taken, so editing a title or a note's
// text does not wake the scheduler. A repeating to-do's day is in it too: it moves the next
// occurrence that has to be created before its reminder.

import { TIMELINE_PREFIX, parseTimeline } from '../../model/note-text'

interface FingerprintStep {
  id?: unknown
  remindAt?: unknown
  reminderFired?: unknown
  isDone?: unknown
  advancedReminders?: unknown
}

interface FingerprintTodo {
  id?: unknown
  repeatRule?: unknown
  dueDate?: unknown
  remindAt?: unknown
  reminderFired?: unknown
  isDone?: unknown
  deletedAt?: unknown
  steps?: unknown
}

interface FingerprintReminder {
  id?: unknown
  remindAt?: unknown
  status?: unknown
}

interface FingerprintNote {
  id?: unknown
  kind?: unknown
  deletedAt?: unknown
  isArchived?: unknown
  content?: unknown
}

function list<T>(value: unknown): readonly T[] {
  return Array.isArray(value) ? (value as T[]) : []
}

/** Two 32-bit hashes fed the same codes. */
class Hash {
  a = 0x811c9dc5
  b = 0x6a09e667

  code(value: number): void {
    this.a = Math.imul(this.a ^ value, 0x01000193)
    this.b = Math.imul(this.b ^ value, 0x5bd1e995)
    this.b ^= this.b >>> 15
  }
}

/** Feeds one field value, typed and delimited so that neighbouring values cannot run together. */
function addValue(hash: Hash, value: unknown): void {
  if (value === undefined) return hash.code(0x110001)
  if (value === null) return hash.code(0x110002)
  if (value === true) return hash.code(0x110003)
  if (value === false) return hash.code(0x110004)
  const text = typeof value === 'string' ? value : `${typeof value}:${String(value)}`
  hash.code(0x110005)
  for (let i = 0; i < text.length; i += 1) hash.code(text.charCodeAt(i))
  hash.code(0x110006 + text.length)
}

// Each record's fields as last read, with their hash: a record whose fields are the same values
// (the same strings, most of the time) is not hashed again, so that an edit rehashes one record,
// not thousands.
interface RecordCodes {
  values: unknown[]
  a: number
  b: number
}
const recordCodes = new WeakMap<object, RecordCodes>()
const scratch: unknown[] = []

function sameValues(known: readonly unknown[], values: readonly unknown[]): boolean {
  if (known.length !== values.length) return false
  for (let i = 0; i < values.length; i += 1) if (!Object.is(known[i], values[i])) return false
  return true
}

/**
 * Adds the record's field values (gathered in `scratch`) to the whole, through its remembered hash;
 * `more` adds what the values stand for (a timeline's entries for its text) when hashing anew.
 */
function addRecord(whole: Hash, record: object, more?: (hash: Hash) => void): void {
  let codes = recordCodes.get(record)
  if (codes === undefined || !sameValues(codes.values, scratch)) {
    const values = scratch.splice(0)
    const hash = new Hash()
    for (const value of values) addValue(hash, value)
    more?.(hash)
    codes = { values, a: hash.a, b: hash.b }
    recordCodes.set(record, codes)
  }
  whole.code(codes.a)
  whole.code(codes.b)
  scratch.length = 0
}

/** Pushes the reminders' fields and the list's length (so that lists of lists stay apart). */
function gatherReminders(value: unknown): void {
  const reminders = list<FingerprintReminder>(value)
  for (const reminder of reminders) scratch.push(reminder?.id, reminder?.remindAt, reminder?.status)
  scratch.push(reminders.length)
}

export function reminderFingerprint(
  todos: readonly FingerprintTodo[],
  advancedReminders: readonly FingerprintReminder[],
  notes: readonly FingerprintNote[],
): string {
  const whole = new Hash()
  scratch.length = 0
  let count = 0
  for (const todo of todos) {
    if (!todo) continue
    count += 1
    scratch.push(todo.id, todo.repeatRule, todo.dueDate, todo.remindAt, todo.reminderFired, todo.isDone, todo.deletedAt)
    const steps = list<FingerprintStep>(todo.steps)
    for (const step of steps) {
      if (!step) continue
      scratch.push(step.id, step.remindAt, step.reminderFired, step.isDone)
      gatherReminders(step.advancedReminders)
    }
    scratch.push(steps.length)
    addRecord(whole, todo)
  }
  const hash = new Hash()
  gatherReminders(advancedReminders)
  for (const value of scratch) addValue(hash, value)
  scratch.length = 0
  whole.code(hash.a)
  whole.code(hash.b)
  for (const note of notes) {
    if (!note) continue
    count += 1
    // A timeline may also sit inside a rich note; only notes holding one are parsed, and only
    // when their text changed.
    const timeline = note.kind === 0 && typeof note.content === 'string' && note.content.includes(TIMELINE_PREFIX) ? note.content : null
    scratch.push(note.id, note.kind, note.deletedAt, note.isArchived, timeline)
    addRecord(whole, note, (hash) => {
      if (timeline === null) return
      const entries = parseTimeline(timeline).entries
      for (const entry of entries) {
        scratch.push(entry.id, entry.remindAt, entry.reminderFired)
        gatherReminders(entry.advancedReminders)
      }
      for (const value of scratch) addValue(hash, value)
    })
  }
  return `${count}:${(whole.a >>> 0).toString(36)}.${(whole.b >>> 0).toString(36)}`
}
