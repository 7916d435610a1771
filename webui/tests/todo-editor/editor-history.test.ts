import { describe, expect, it } from 'vitest'
import { EMPTY_HISTORY, goBack, openInHistory, type EditorHistory } from '../../src/model/todo-editor/history'
import type { EditorHistoryMode } from '../../src/model/todo-editor/types'

const todo = (todoId: string, stepId?: string) => ({ todoId, stepId: stepId ?? null })
const at = (current: ReturnType<typeof todo>, ...stack: ReturnType<typeof todo>[]): EditorHistory => ({ current, stack })

describe('opening a target in the editor history', () => {
  it.each<[string, EditorHistory, ReturnType<typeof todo>, EditorHistoryMode, ReturnType<typeof todo>[]]>([
    ['reset empties the stack', at(todo('a', 's1'), todo('a')), todo('b'), 'reset', []],
    ['push within the to-do stacks the current', at(todo('a'), todo('z')), todo('a', 's1'), 'push', [todo('z'), todo('a')]],
    ['push to another to-do empties the stack', at(todo('a', 's1'), todo('a')), todo('b'), 'push', []],
    ['push with nothing shown', EMPTY_HISTORY, todo('a'), 'push', []],
    ['reference to another item stacks the current', at(todo('a')), todo('b'), 'reference', [todo('a')]],
    ['reference to the same item stacks nothing', at(todo('a', 's1')), todo('a', 's1'), 'reference', []],
    ['reference to a sub-task of the same to-do stacks', at(todo('a')), todo('a', 's1'), 'reference', [todo('a')]],
    ['keep leaves the stack', at(todo('a'), todo('z')), todo('b'), 'keep', [todo('z')]],
  ])('%s', (_name, history, target, mode, stack) => {
    const next = openInHistory(history, target, mode)
    expect(next.current).toEqual(target)
    expect(next.stack).toEqual(stack)
  })
})

describe('going back', () => {
  it('skips entries that can no longer be shown and opens the one below', () => {
    const history = at(todo('c'), todo('a'), todo('gone'), todo('b', 'deleted-step'))
    const usable = (entry: { todoId: string; stepId?: string | null }) => entry.todoId === 'a'
    const { history: next, entry } = goBack(history, usable)
    expect(entry).toEqual(todo('a'))
    expect(next).toEqual({ current: todo('a'), stack: [] })
  })

  it('empties the history when nothing is usable', () => {
    expect(goBack(at(todo('c'), todo('gone')), () => false)).toEqual({ history: EMPTY_HISTORY, entry: null })
  })
})
