import { describe, expect, it } from 'vitest'
import { addDaysToKey } from '../../src/model/days'
import {
  classifyQuadrant,
  defaultQuadrantRules,
  normalizeQuadrantRules,
  quadrantDraftForView,
  quadrantPlacement,
  quadrantScopes,
  QUADRANT_IDS,
  type QuadrantId,
} from '../../src/model/quadrants'

const MONDAY = '2025-03-10'
const WEDNESDAY = '2025-03-12'
const ADVANCED = { mode: 'advanced' }

function due(today: string, days: number, endDays?: number) {
  return {
    dueDate: `${addDaysToKey(today, days)}T00:00:00`,
    dueEndDate: endDays === undefined ? null : `${addDaysToKey(today, endDays)}T00:00:00`,
  }
}

describe('quadrant rules', () => {
  it('normalises field by field', () => {
    expect(normalizeQuadrantRules('junk')).toEqual(defaultQuadrantRules())
    expect(
      normalizeQuadrantRules({
        mode: 'Advanced',
        priorityMap: { '0': 'important-urgent', '1': 'nowhere', '3': null },
        importantPriorities: [1, '2', 2, 1.5, 4, -1],
        urgentScopes: ['month', 'month', 'later'],
        deadlineDays: 2,
      }),
    ).toEqual({
      mode: 'default',
      priorityMap: { '0': 'important-urgent', '1': 'urgent-not-important', '2': 'important-not-urgent', '3': 'important-urgent' },
      importantPriorities: [1, 2],
      urgentScopes: ['month'],
      deadlineDays: 3,
    })
    expect(normalizeQuadrantRules({ importantPriorities: [], urgentScopes: [], deadlineDays: 0 })).toMatchObject({
      importantPriorities: [],
      urgentScopes: [],
      deadlineDays: 0,
    })
  })

  it.each([
    ['no schedule', {}, ['unplanned']],
    ['overdue', due(WEDNESDAY, -3), ['today']],
    ['today', due(WEDNESDAY, 0), ['today', 'week', 'month']],
    ['Sunday of this week', due(WEDNESDAY, 4), ['week', 'month']],
    ['next Monday', due(WEDNESDAY, 5), ['month']],
    ['next month', due(WEDNESDAY, 20), []],
    ['a range over today', due(WEDNESDAY, -2, 30), ['today', 'week', 'month']],
  ])('scopes of a to-do %s', (_name, todo, scopes) => {
    expect([...quadrantScopes(todo, WEDNESDAY)].sort()).toEqual([...scopes].sort())
  })

  it.each<[string, object, object, string, QuadrantId]>([
    ['default: priority 2 whatever its date', {}, { priority: 2, ...due(WEDNESDAY, -30) }, WEDNESDAY, 'important-not-urgent'],
    ['default: priority cut and clamped', {}, { priority: 7.8 }, WEDNESDAY, 'important-urgent'],
    ['default: no priority', {}, {}, WEDNESDAY, 'not-important-not-urgent'],
    ['advanced: priority 3 in 5 days, still this week', ADVANCED, { priority: 3, ...due(MONDAY, 5) }, MONDAY, 'important-urgent'],
    ['advanced: priority 3 in 5 days, next week', ADVANCED, { priority: 3, ...due(WEDNESDAY, 5) }, WEDNESDAY, 'important-not-urgent'],
    ['advanced: in 2 days is urgent by the deadline', { ...ADVANCED, urgentScopes: [] }, { priority: 0, ...due(WEDNESDAY, 2) }, WEDNESDAY, 'urgent-not-important'],
    ['advanced: no date, not urgent', ADVANCED, { priority: 0 }, WEDNESDAY, 'not-important-not-urgent'],
    ['advanced: no date, urgent when unplanned is', { ...ADVANCED, urgentScopes: ['unplanned'] }, { priority: 0 }, WEDNESDAY, 'urgent-not-important'],
  ])('%s', (_name, rules, todo, today, quadrant) => {
    expect(classifyQuadrant(todo, rules, today)).toBe(quadrant)
  })
})

describe('quadrant placement', () => {
  it('uses the highest priority mapped to the quadrant in default mode', () => {
    expect(quadrantPlacement('important-urgent', {}, WEDNESDAY)).toEqual({ priority: 3, dueDate: null })
    const rules = { priorityMap: { '3': 'important-urgent', '2': 'important-urgent', '1': 'important-urgent', '0': 'important-urgent' } }
    expect(quadrantPlacement('important-urgent', rules, WEDNESDAY)).toEqual({ priority: 3, dueDate: null })
    expect(quadrantPlacement('not-important-not-urgent', rules, WEDNESDAY)).toBeNull()
  })

  it('finds a priority and a date that classify into each quadrant in advanced mode', () => {
    for (const quadrant of QUADRANT_IDS) {
      const placement = quadrantPlacement(quadrant, ADVANCED, WEDNESDAY)
      expect(placement).not.toBeNull()
      expect(classifyQuadrant({ ...placement!, dueEndDate: null }, ADVANCED, WEDNESDAY)).toBe(quadrant)
    }
    expect(quadrantPlacement('important-not-urgent', ADVANCED, WEDNESDAY)).toEqual({
      priority: 3,
      dueDate: '2025-03-20T00:00:00',
    })
  })

  it('has no place for urgent quadrants when nothing can be urgent', () => {
    const rules = { ...ADVANCED, urgentScopes: [], deadlineDays: 0 }
    expect(quadrantPlacement('important-urgent', rules, WEDNESDAY)).toBeNull()
    expect(quadrantPlacement('urgent-not-important', rules, WEDNESDAY)).toBeNull()
  })
})

describe('quadrant draft under a view filter', () => {
  const tags = [{ id: 'g1' }, { id: 'g2' }]
  const lists = [
    { id: 'L2', name: '工作', membershipVersion: 2 },
    { id: 'old', name: '旧', startDate: '2025-04-01', endDate: '2025-04-30', tagId: 'g2' },
  ]

  it('lands in the quadrant and passes the filter', () => {
    const view = { status: 'open', openRange: 'nextWeek', listIds: ['L2'], tagIds: ['g1'], tagMatch: 'any' }
    expect(quadrantDraftForView('important-not-urgent', ADVANCED, view, { lists, tags }, WEDNESDAY)).toEqual({
      priority: 3,
      dueDate: '2025-03-17T00:00:00',
      tagIds: ['g1'],
      listId: 'L2',
    })
  })

  it('joins the tag of an older-form list and finds a day inside it', () => {
    const view = { status: 'open', listIds: ['old'], tagMatch: 'any' }
    // Today + 31 days is the first tried day inside April.
    expect(quadrantDraftForView('important-urgent', {}, view, { lists, tags }, WEDNESDAY)).toEqual({
      priority: 3,
      dueDate: '2025-04-12T00:00:00',
      tagIds: ['g2'],
      listId: '__default__',
    })
  })

  it('falls back to the days of a list far ahead', () => {
    const far = [{ id: 'far', name: '秋季', startDate: '2025-09-01', endDate: '2025-09-30' }]
    const draft = quadrantDraftForView('important-urgent', {}, { listIds: ['far'] }, { lists: far, tags }, WEDNESDAY)
    expect(draft?.dueDate).toBe('2025-09-01T00:00:00')
  })

  it.each([
    ['a view of done to-dos', { status: 'done' }],
    ['a view with an error', { openRange: 'relative', relativeStart: 3, relativeEnd: 1 }],
    ['all tags required and one deleted', { tagIds: ['g1', 'gone'], tagMatch: 'all' }],
    ['only deleted tags selected', { tagIds: ['gone'], tagMatch: 'any' }],
    ['a deleted list selected', { listIds: ['gone'] }],
  ])('is null for %s', (_name, view) => {
    expect(quadrantDraftForView('important-urgent', {}, view, { lists, tags }, WEDNESDAY)).toBeNull()
  })

  it('avoids days that an older-form list hides from the date views', () => {
    const hiding = [{ id: 'h', name: '隐藏', startDate: WEDNESDAY, endDate: addDaysToKey(WEDNESDAY, 60), showInDateViews: false }]
    const view = { status: 'open', openRange: 'today' }
    expect(quadrantDraftForView('important-urgent', {}, view, { lists: hiding, tags }, WEDNESDAY)).toBeNull()
    expect(quadrantDraftForView('important-urgent', {}, { status: 'open' }, { lists: hiding, tags }, WEDNESDAY)).toEqual({
      priority: 3,
      dueDate: null,
      tagIds: [],
      listId: '__default__',
    })
  })
})
