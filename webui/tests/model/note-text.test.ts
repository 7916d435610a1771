import { describe, expect, it } from 'vitest'
import {
  cleanTitle,
  codePointLength,
  differsFrom,
  ellipsize,
  isTimelineNote,
  newTimelineContent,
  normalizePreviewLines,
  normalizeTimelineEntry,
  parseTimeline,
  serializeTimeline,
  timelineContent,
  timelineFirstLine,
  timelinePlainText,
  visibleLength,
  type TimelineEntry,
} from '../../src/model/note-text'

const timelineText = (entries: unknown[], version: unknown = 1): string =>
  `vm-timeline-v1:${JSON.stringify({ version, entries })}`

const richNote = (paragraphs: string[]): string =>
  `vm-rich-note-v1:${JSON.stringify({
    type: 'doc',
    content: paragraphs.map((text) => ({ type: 'paragraph', content: [{ type: 'text', text }] })),
  })}`

const entry = (id: string, createdAt: string, text = id): TimelineEntry => ({ id, text, createdAt })

describe('timeline content', () => {
  const doc = timelineText([entry('a', '2026-03-01T08:00:00.000')])

  it('recognises a timeline pasted into a rich note, also when broken over several lines', () => {
    expect(timelineContent(richNote([doc]))).toBe(doc)
    const half = Math.floor(doc.length / 2)
    expect(timelineContent(richNote([doc.slice(0, half), doc.slice(half)]))).toBe(doc)
    expect(isTimelineNote(richNote(['just words']))).toBe(false)
    expect(timelineContent(`\uFEFF${doc}`)).toBe(doc)
    expect(isTimelineNote('plain old text')).toBe(false)
  })

  it('parses version 2 or a non-list entries member as the empty timeline', () => {
    expect(parseTimeline(timelineText([entry('a', 'x')], 2)).entries).toEqual([])
    expect(parseTimeline('vm-timeline-v1:{"version":1,"entries":{}}').entries).toEqual([])
    expect(parseTimeline('vm-timeline-v1:{broken').entries).toEqual([])
    expect(parseTimeline(newTimelineContent())).toEqual({ version: 1, entries: [] })
  })

  it('drops entries without createdAt and keeps at most 8 valid reminders', () => {
    const reminder = (n: number, fields: object = {}) => ({
      id: `r${n}`,
      todoId: 'e1',
      remindAt: '2026-03-02T09:00:00.000',
      status: 'scheduled',
      kind: 'custom',
      ...fields,
    })
    const raw = {
      id: ' e1 ',
      text: 'hello',
      createdAt: '2026-03-01T08:00:00.000',
      reminderFired: 0,
      advancedReminders: [reminder(0, { todoId: 'other' }), ...Array.from({ length: 10 }, (_, n) => reminder(n + 1))],
    }
    const normalized = normalizeTimelineEntry(raw)!
    expect(normalized.id).toBe('e1')
    expect(normalized.advancedReminders!.map((item) => item.id)).toEqual(['r1', 'r2', 'r3', 'r4', 'r5', 'r6', 'r7', 'r8'])
    expect('reminderFired' in normalized).toBe(false)
    expect(normalizeTimelineEntry({ id: 'x', text: 'no time' })).toBeNull()
    expect(normalizeTimelineEntry('nope')).toBeNull()
  })

  it('writes entries newest first, equal times by id descending', () => {
    const written = serializeTimeline({
      entries: [entry('a', '2026-03-01T08:00:00.000'), entry('b', '2026-03-02T08:00:00.000'), entry('c', '2026-03-02T08:00:00.000')],
    })
    expect(parseTimeline(written).entries.map((item) => item.id)).toEqual(['c', 'b', 'a'])
    expect(written.indexOf('"c"')).toBeLessThan(written.indexOf('"a"'))
  })

  it('gives the plain text and the first line of the newest entry', () => {
    const content = timelineText([entry('a', '2026-03-01', 'old'), entry('b', '2026-03-02', '  new\n\n  line  '), entry('c', '2026-02-01', '  ')])
    expect(timelinePlainText(content)).toBe('new\n\n  line\nold')
    expect(timelineFirstLine(content)).toBe('new line')
    expect(timelineFirstLine('not a timeline')).toBe('')
  })
})

describe('text limits', () => {
  it('counts and cuts by code points, not UTF-16 units', () => {
    const emoji = '😀'.repeat(150)
    expect(codePointLength(cleanTitle(`  ${emoji}  `))).toBe(100)
    expect(cleanTitle(emoji)).toBe('😀'.repeat(100))
    expect(visibleLength(' a 😀\tb\n')).toBe(3)
    expect(ellipsize('  one   two😀three ', 7)).toBe('one two...')
    expect(cleanTitle(42)).toBe('42')
    expect(cleanTitle(null)).toBe('')
  })

  it('normalises the preview lines to 1..8 with 3 for a non-number', () => {
    expect([0, 1, 4.9, 9, Number.NaN, '5', undefined].map(normalizePreviewLines)).toEqual([1, 1, 4, 8, 3, 3, 3])
  })

  it('compares patch fields as JSON text', () => {
    expect(differsFrom({ tags: ['a'], n: 1 }, { tags: ['a'] })).toBe(false)
    expect(differsFrom({ tags: ['a'] }, { tags: ['a', 'b'] })).toBe(true)
    expect(differsFrom({ n: 1 }, { m: undefined })).toBe(false)
  })
})
