import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { taskExpansion, TASK_EXPANSION_KEY_PREFIX, type TaskExpansion } from '../../src/model/task-expansion'

const made: TaskExpansion[] = []
const open = (surface: 'main' | 'calendar' | 'quadrant'): TaskExpansion => {
  const expansion = taskExpansion(surface)
  made.push(expansion)
  return expansion
}

beforeEach(() => localStorage.clear())
afterEach(() => made.splice(0).forEach((expansion) => expansion.dispose()))

describe('task expansion', () => {
  it('keeps folded branches and per-surface flags in storage', () => {
    const main = open('main')
    main.toggleBranch('t1', 's1')
    main.toggleBranch('t1', 's2')
    main.toggleBranch('t1', 's1')
    main.setExpanded('t1', true)
    expect(JSON.parse(localStorage.getItem(`${TASK_EXPANSION_KEY_PREFIX}t1`)!)).toEqual({ collapsed: ['s2'], expanded: { main: true } })
    expect(open('calendar').expanded('t1', true)).toBe(true)
    expect(open('calendar').expanded('t1')).toBe(false)
    main.reveal('t1', ['s2'])
    expect([...main.collapsed('t1')]).toEqual([])
  })

  it('gives the empty state for a corrupt stored value and drops bad entries', () => {
    localStorage.setItem(`${TASK_EXPANSION_KEY_PREFIX}bad`, '{not json')
    localStorage.setItem(`${TASK_EXPANSION_KEY_PREFIX}odd`, JSON.stringify({ collapsed: ['a', 'a', 5, 'x'.repeat(257)], expanded: { main: 'yes', quadrant: true } }))
    const quadrant = open('quadrant')
    expect(quadrant.collapsed('bad').size).toBe(0)
    expect([...quadrant.collapsed('odd')]).toEqual(['a'])
    expect([quadrant.expanded('odd'), open('main').expanded('odd')]).toEqual([true, false])
  })

  it('brings a change from another view or another window to cached states', () => {
    const first = open('main')
    const second = open('main')
    expect(second.expanded('t1')).toBe(false)
    const before = second.revision()
    first.setExpanded('t1', true)
    expect(second.expanded('t1')).toBe(true)
    expect(second.revision()).toBeGreaterThan(before)

    // Another window wrote storage directly: the storage event drops the cached state.
    localStorage.setItem(`${TASK_EXPANSION_KEY_PREFIX}t1`, JSON.stringify({ collapsed: [], expanded: { main: false } }))
    window.dispatchEvent(new StorageEvent('storage', { key: `${TASK_EXPANSION_KEY_PREFIX}t1` }))
    expect(second.expanded('t1')).toBe(false)
  })
})
