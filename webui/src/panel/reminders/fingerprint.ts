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

function reminders(value: unknown): string {
  return list<FingerprintReminder>(value)
    .map((reminder) => `${reminder?.id}@${reminder?.remindAt}=${reminder?.status}`)
    .join(',')
}

export function reminderFingerprint(
  todos: readonly FingerprintTodo[],
  advancedReminders: readonly FingerprintReminder[],
  notes: readonly FingerprintNote[],
): string {
  const parts: string[] = []
  for (const todo of todos) {
    if (!todo) continue
    let line = `${todo.id}|${todo.repeatRule}|${todo.dueDate}|${todo.remindAt}|${todo.reminderFired}|${todo.isDone}|${todo.deletedAt}`
    for (const step of list<FingerprintStep>(todo.steps)) {
      if (step) line += `|${step.id}:${step.remindAt}:${step.reminderFired}:${step.isDone}:${reminders(step.advancedReminders)}`
    }
    parts.push(line)
  }
  parts.push(reminders(advancedReminders))
  for (const note of notes) {
    if (!note) continue
    let line = `${note.id}|${note.kind}|${note.deletedAt}|${note.isArchived}`
    // A timeline may also sit inside a rich note; only notes holding one are parsed.
    if (note.kind === 0 && typeof note.content === 'string' && note.content.includes(TIMELINE_PREFIX)) {
      for (const entry of parseTimeline(note.content).entries) {
        line += `|${entry.id}:${entry.remindAt}:${entry.reminderFired}:${reminders(entry.advancedReminders)}`
      }
    }
    parts.push(line)
  }
  return parts.join('\n')
}
