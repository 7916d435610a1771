import { describe, expect, it } from 'vitest'
import {
  addTimelineEntry,
  deleteTimelineEntry,
  fireTimelineAdvancedReminder,
  fireTimelineEntryReminder,
  updateTimelineEntry,
  updateTimelineEntryDetails,
} from '../../../src/model/actions/timeline-entries'
import { parseTimeline, serializeTimeline, type TimelineEntry } from '../../../src/model/note-text'
import type { AdvancedReminder, TitleReference } from '../../../src/model/records'
import type { ActionContext } from '../../../src/model/actions/context'
import { snapshotText } from './fixture'
import { note, withNotes } from './notes-fixture'

// The fixture clock is 2025-03-10 12:00 local time.
const NOW_TEXT = '2025-03-10T12:00:00.000'

function reminder(id: string, entryId: string, fields: Partial<AdvancedReminder> = {}): AdvancedReminder {
  return {
    id,
    sourcePlanId: null,
    repeatUntilDone: false,
    todoId: entryId,
    remindAt: '2025-03-11T09:00:00.000',
    kind: 'custom',
    label: '提醒',
    offsetMinutes: null,
    repeatIntervalMinutes: null,
    repeatRemaining: 0,
    status: 'scheduled',
    firedAt: null,
    dismissedAt: null,
    createdAt: '2025-03-01T08:00:00.000',
    updatedAt: '2025-03-01T08:00:00.000',
    ...fields,
  }
}

function entry(id: string, fields: Partial<TimelineEntry> = {}): TimelineEntry {
  return { id, text: `条目${id}`, createdAt: '2025-03-05T08:00:00.000', ...fields }
}

/** A store with timeline note "t" holding the entries, plus plain note "p". */
function timeline(...entries: TimelineEntry[]): ActionContext {
  return withNotes(
    note('t', { content: serializeTimeline({ version: 1, entries }) }),
    note('p', { content: '普通文字' }),
  )
}

const entriesOf = (ctx: ActionContext, id = 't'): TimelineEntry[] =>
  parseTimeline(ctx.snapshot.categories.find((c) => c.id === id)!.content).entries
const entryOf = (ctx: ActionContext, id: string): TimelineEntry | undefined => entriesOf(ctx).find((e) => e.id === id)

describe('addTimelineEntry', () => {
  it('puts the new entry first, cleans its text and saves the note', () => {
    const ctx = timeline(entry('old', { createdAt: '2025-03-09T08:00:00.000' }))
    const result = addTimelineEntry(ctx, 't', '第一行\r\n第二行  \n\t')
    expect(result.changed).toBe(true)
    expect(result.value).toMatchObject({ text: '第一行\n第二行', createdAt: NOW_TEXT })
    expect(result.value).not.toHaveProperty('remindAt')
    expect(entriesOf(ctx).map((e) => e.id)).toEqual([result.value!.id, 'old'])
    expect(result.effects.pendingNoteIds).toEqual(['t'])
    expect(ctx.snapshot.categories.find((c) => c.id === 't')!.updatedAt).toBe(NOW_TEXT)
  })

  it('keeps the first 2,000 characters of a longer text', () => {
    const ctx = timeline()
    const result = addTimelineEntry(ctx, 't', '字'.repeat(2001))
    expect(entryOf(ctx, result.value!.id)!.text).toBe('字'.repeat(2000))
  })

  it.each([
    ['read-only store', (ctx: ActionContext): string => ((ctx.mutationsAllowed = false), 't'), '文字', false],
    ['missing note', (): string => 'none', '文字', false],
    ['plain note', (): string => 'p', '文字', false],
    ['deleted note', (ctx: ActionContext): string => ((ctx.snapshot.categories[1]!.deletedAt = NOW_TEXT), 't'), '文字', false],
    ['blank text', (): string => 't', ' \r\n\t ', false],
    ['unreadable reminder time', (): string => 't', '文字', 'not a time'],
  ] as const)('refuses for a %s and leaves the store unchanged', (_name, prepare, text, remind) => {
    const ctx = timeline(entry('a'))
    const noteId = prepare(ctx)
    const before = snapshotText(ctx)
    const result = addTimelineEntry(ctx, noteId, text, null, remind)
    expect(result.value).toBeNull()
    expect(result.changed).toBe(false)
    expect(snapshotText(ctx)).toBe(before)
  })

  it('reminds at the created time for true and at the given time for a text', () => {
    const ctx = timeline()
    const atCreated = addTimelineEntry(ctx, 't', '甲', ' 2025-03-12T10:00:00.000 ', true).value!
    expect(atCreated).toMatchObject({ createdAt: '2025-03-12T10:00:00.000', remindAt: '2025-03-12T10:00:00.000' })
    expect(atCreated.reminderFired).toBeFalsy()
    const atGiven = addTimelineEntry(ctx, 't', '乙', null, '2025-03-13T09:00:00.000').value!
    expect(atGiven).toMatchObject({ createdAt: NOW_TEXT, remindAt: '2025-03-13T09:00:00.000' })
  })

  it('keeps future scheduled extra reminders (at most 8), owned by the entry, only with a reminder', () => {
    const given = [
      reminder('past', 'x', { remindAt: '2025-03-09T09:00:00.000' }),
      reminder('firedPast', 'x', { remindAt: '2025-03-09T09:00:00.000', status: 'fired' }),
      ...Array.from({ length: 9 }, (_, i) => reminder(`r${i}`, 'x', { remindAt: `2025-03-11T0${i}:30:00.000` })),
    ]
    const ctx = timeline()
    const added = addTimelineEntry(ctx, 't', '甲', null, '2025-03-12T09:00:00.000', given).value!
    const stored = entryOf(ctx, added.id)!.advancedReminders!
    expect(stored.map((r) => r.id)).toEqual(['firedPast', 'r0', 'r1', 'r2', 'r3', 'r4', 'r5', 'r6'])
    expect(stored.every((r) => r.todoId === added.id)).toBe(true)

    const withoutReminder = addTimelineEntry(ctx, 't', '乙', null, false, given).value!
    expect(entryOf(ctx, withoutReminder.id)).not.toHaveProperty('advancedReminders')
  })

  it('stores only references that match the text', () => {
    const ctx = timeline()
    const references: TitleReference[] = [
      { noteId: 'p', label: '@普通', followTitle: true, from: 2, to: 5 },
      { noteId: 'p', label: '@错位', followTitle: true, from: 0, to: 3 },
    ]
    const added = addTimelineEntry(ctx, 't', '见 @普通', null, false, [], references).value!
    expect(entryOf(ctx, added.id)!.noteReferences).toEqual([references[0]])
    const none = addTimelineEntry(ctx, 't', '无关', null, false, [], [references[1]!]).value!
    expect(entryOf(ctx, none.id)).not.toHaveProperty('noteReferences')
  })
})

describe('updateTimelineEntry', () => {
  const ref: TitleReference = { noteId: 'p', label: '@普通', followTitle: true, from: 3, to: 6 }

  it('sets the text and updatedAt, shifting references past the edit', () => {
    const ctx = timeline(entry('a', { text: '开头 @普通 结尾', noteReferences: [ref] }))
    expect(updateTimelineEntry(ctx, 't', 'a', '新的开头 @普通 结尾').value).toBe(true)
    expect(entryOf(ctx, 'a')).toMatchObject({
      text: '新的开头 @普通 结尾',
      updatedAt: NOW_TEXT,
      noteReferences: [{ ...ref, from: 5, to: 8 }],
    })
  })

  it('removes the references when the edit cuts through them', () => {
    const ctx = timeline(entry('a', { text: '开头 @普通 结尾', noteReferences: [ref] }))
    expect(updateTimelineEntry(ctx, 't', 'a', '开头 @普 结尾').value).toBe(true)
    expect(entryOf(ctx, 'a')).not.toHaveProperty('noteReferences')
  })

  it.each([
    ['unknown entry', 'zz', '新文字'],
    ['blank text', 'a', '  \n '],
    ['unchanged text after cleaning', 'a', '条目a  \r\n'],
  ])('refuses for %s', (_name, entryId, text) => {
    const ctx = timeline(entry('a'))
    const before = snapshotText(ctx)
    expect(updateTimelineEntry(ctx, 't', entryId, text).value).toBe(false)
    expect(snapshotText(ctx)).toBe(before)
  })
})

describe('updateTimelineEntryDetails', () => {
  const withReminders = () =>
    timeline(
      entry('a', {
        remindAt: '2025-03-12T10:00:00.000',
        reminderFired: true,
        advancedReminders: [
          reminder('adv', 'a', { kind: 'advance', offsetMinutes: 30, remindAt: '2025-03-12T09:30:00.000' }),
          reminder('fol', 'a', { kind: 'follow_up', repeatIntervalMinutes: 60, repeatRemaining: 2, remindAt: '2025-03-12T11:00:00.000' }),
          reminder('cus', 'a', { remindAt: '2025-03-10T12:30:00.000' }),
        ],
      }),
    )

  it('moves advance and follow-up reminders with a changed time and drops those now past', () => {
    const ctx = withReminders()
    const result = updateTimelineEntryDetails(ctx, 't', 'a', { text: '改', createdAt: '2025-03-05T08:00:00.000', remind: true, remindAt: '2025-03-14T08:00:00.000' })
    expect(result.value).toBe(true)
    const stored = entryOf(ctx, 'a')!
    expect(stored).toMatchObject({ text: '改', remindAt: '2025-03-14T08:00:00.000', updatedAt: NOW_TEXT })
    expect(stored.reminderFired).toBeFalsy()
    expect(Object.fromEntries(stored.advancedReminders!.map((r) => [r.id, r.remindAt]))).toEqual({
      adv: '2025-03-14T07:30:00.000',
      fol: '2025-03-14T09:00:00.000',
      cus: '2025-03-10T12:30:00.000',
    })

    // Moving the reminder into the past drops the scheduled ones that would now lie behind the clock.
    updateTimelineEntryDetails(ctx, 't', 'a', { text: '改', remind: true, remindAt: '2025-03-10T12:10:00.000' })
    expect(entryOf(ctx, 'a')!.advancedReminders!.map((r) => r.id)).toEqual(['fol', 'cus'])
  })

  it('keeps the fired mark and the reminders when the time is the same instant', () => {
    const ctx = withReminders()
    updateTimelineEntryDetails(ctx, 't', 'a', { text: '改', remind: true, remindAt: ' 2025-03-12T10:00:00.000 ' })
    const stored = entryOf(ctx, 'a')!
    expect(stored.reminderFired).toBe(true)
    expect(stored.advancedReminders!.find((r) => r.id === 'adv')!.remindAt).toBe('2025-03-12T09:30:00.000')
  })

  it('reminds at the created time without a reminder time, and clears the reminder without remind', () => {
    const ctx = withReminders()
    updateTimelineEntryDetails(ctx, 't', 'a', { text: '改', createdAt: ' 2025-03-15T08:00:00.000 ', remind: true })
    expect(entryOf(ctx, 'a')).toMatchObject({ createdAt: '2025-03-15T08:00:00.000', remindAt: '2025-03-15T08:00:00.000' })
    updateTimelineEntryDetails(ctx, 't', 'a', { text: '改', remind: false })
    const cleared = entryOf(ctx, 'a')!
    expect(cleared).not.toHaveProperty('remindAt')
    expect(cleared).not.toHaveProperty('reminderFired')
    expect(cleared).not.toHaveProperty('advancedReminders')
  })

  it('replaces the reminders with the given ones (owned by the entry, at most 8)', () => {
    const ctx = withReminders()
    const given = Array.from({ length: 10 }, (_, i) => reminder(`n${i}`, 'other', { remindAt: `2025-03-13T0${i}:00:00.000` }))
    updateTimelineEntryDetails(ctx, 't', 'a', { text: '改', remind: true, remindAt: '2025-03-12T10:00:00.000', advancedReminders: given })
    const stored = entryOf(ctx, 'a')!.advancedReminders!
    expect(stored.map((r) => r.id)).toEqual(['n0', 'n1', 'n2', 'n3', 'n4', 'n5', 'n6', 'n7'])
    expect(stored.every((r) => r.todoId === 'a')).toBe(true)
  })

  it('validates given references, else shifts the old ones', () => {
    const ref: TitleReference = { noteId: 'p', label: '@普通', followTitle: true, from: 0, to: 3 }
    const ctx = timeline(entry('a', { text: '@普通 后面', noteReferences: [ref] }))
    updateTimelineEntryDetails(ctx, 't', 'a', { text: '@普通 后面改了' })
    expect(entryOf(ctx, 'a')!.noteReferences).toEqual([ref])
    updateTimelineEntryDetails(ctx, 't', 'a', { text: '@普通 后面改了', noteReferences: [{ ...ref, from: 1, to: 4 }] })
    expect(entryOf(ctx, 'a')).not.toHaveProperty('noteReferences')
  })

  it.each([
    ['unknown entry', 'zz', { text: '改' }],
    ['blank text', 'a', { text: ' ' }],
    ['unreadable created time', 'a', { text: '改', createdAt: '  ' }],
    ['unreadable reminder time', 'a', { text: '改', remind: true, remindAt: 'soon' }],
  ])('refuses for %s', (_name, entryId, details) => {
    const ctx = withReminders()
    const before = snapshotText(ctx)
    expect(updateTimelineEntryDetails(ctx, 't', entryId, details).value).toBe(false)
    expect(snapshotText(ctx)).toBe(before)
  })
})

describe('deleting entries and firing reminders', () => {
  it('deletes a known entry only', () => {
    const ctx = timeline(entry('a'), entry('b'))
    expect(deleteTimelineEntry(ctx, 't', 'zz').value).toBe(false)
    expect(deleteTimelineEntry(ctx, 't', 'a').value).toBe(true)
    expect(entriesOf(ctx).map((e) => e.id)).toEqual(['b'])
  })

  it('fires an entry reminder once', () => {
    const ctx = timeline(entry('a', { remindAt: '2025-03-10T11:00:00.000', reminderFired: false }), entry('b'))
    expect(fireTimelineEntryReminder(ctx, 't', 'b').value).toBe(false)
    expect(fireTimelineEntryReminder(ctx, 't', 'a').value).toBe(true)
    expect(entryOf(ctx, 'a')!.reminderFired).toBe(true)
    expect(fireTimelineEntryReminder(ctx, 't', 'a').value).toBe(false)
  })

  const fire = (fields: Partial<AdvancedReminder>, time?: string) => {
    const ctx = timeline(entry('a', { remindAt: '2025-03-10T09:00:00.000', advancedReminders: [reminder('r', 'a', fields)] }))
    const result = fireTimelineAdvancedReminder(ctx, 't', 'a', 'r', time)
    return { result, stored: entryOf(ctx, 'a')?.advancedReminders?.[0] }
  }

  it('marks a plain extra reminder fired at the given time', () => {
    const { result, stored } = fire({}, '2025-03-11T09:00:05.000')
    expect(result.value).toBe(true)
    expect(stored).toMatchObject({ status: 'fired', firedAt: '2025-03-11T09:00:05.000', updatedAt: '2025-03-11T09:00:05.000' })
  })

  it.each([
    ['re-armed after its interval', '2025-03-10T11:00:00.000', '2025-03-10T12:00:00.000'],
    ['re-armed no earlier than the firing time', '2025-03-10T08:00:00.000', NOW_TEXT],
  ])('a counted follow-up is %s', (_name, remindAt, next) => {
    const { stored } = fire({ kind: 'follow_up', repeatIntervalMinutes: 60, repeatRemaining: 2, remindAt })
    expect(stored).toMatchObject({ status: 'scheduled', firedAt: null, remindAt: next, repeatRemaining: 1 })
  })

  it('a follow-up with no repetitions left stays fired', () => {
    const { stored } = fire({ kind: 'follow_up', repeatIntervalMinutes: 60, repeatRemaining: 0 })
    expect(stored).toMatchObject({ status: 'fired', firedAt: NOW_TEXT })
  })

  it('a cycling reminder is armed for its next slot', () => {
    const { stored } = fire({ cycleMode: 'interval', repeatIntervalMinutes: 30, repeatRemaining: 5, remindAt: '2025-03-10T12:00:00.000' })
    expect(stored!.status).toBe('scheduled')
    expect(stored!.remindAt > NOW_TEXT).toBe(true)
  })

  it.each([
    ['an archived note', (ctx: ActionContext) => (ctx.snapshot.categories[1]!.isArchived = true), 'r'],
    ['an unknown reminder', () => undefined, 'zz'],
    ['a reminder already fired', (ctx: ActionContext) => fireTimelineAdvancedReminder(ctx, 't', 'a', 'r'), 'r'],
    ['a read-only store', (ctx: ActionContext) => (ctx.mutationsAllowed = false), 'r'],
  ])('refuses for %s', (_name, prepare, reminderId) => {
    const ctx = timeline(entry('a', { remindAt: '2025-03-10T09:00:00.000', advancedReminders: [reminder('r', 'a')] }))
    prepare(ctx)
    const before = snapshotText(ctx)
    expect(fireTimelineAdvancedReminder(ctx, 't', 'a', reminderId).value).toBe(false)
    expect(snapshotText(ctx)).toBe(before)
  })

  it('changes nothing in a locked note', () => {
    const ctx = timeline(entry('a'))
    ctx.snapshot.categories[1]!.privacyLocked = true
    const before = snapshotText(ctx)
    expect(deleteTimelineEntry(ctx, 't', 'a').value).toBe(false)
    expect(addTimelineEntry(ctx, 't', '文字').value).toBeNull()
    expect(snapshotText(ctx)).toBe(before)
  })
})
