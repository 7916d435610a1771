// The steps of a to-do as a tree: nesting depth, descendants and ancestors, the display order under
// the list's sort mode with completed steps at the end of their group, folding, and which step drags
// a mode allows. Pure functions.

import type { TodoListSortMode } from './records'
import { normalizeSortMode, scheduleComparator, type Comparator, type DoneAwareItem } from './todo-order'

/** A completed step already moved to the end of its group carries 2^40 + its position as `sortOrder`. */
export const STEP_END_MARKER = 2 ** 40

/** Deepest level of a step (the to-do is level 1); broken chains count as one deeper. */
export const MAX_STEP_DEPTH = 5
export const BROKEN_STEP_DEPTH = 6

/** Fields the step tree reads; steps keep other keys as they are. */
export interface SortableStep extends DoneAwareItem {
  id: string
  parentStepId?: string | null
  priority?: number
  sortOrder?: number
}

function numberOr(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback
}

export interface StepTree<S extends SortableStep> {
  byId: Map<string, S>
  /** Ids of steps that have children. */
  parents: Set<string>
  depth(id: string): number
}

function indexSteps<S extends SortableStep>(steps: readonly S[]): Map<string, S> {
  const byId = new Map<string, S>()
  for (const step of steps) if (step && typeof step.id === 'string' && !byId.has(step.id)) byId.set(step.id, step)
  return byId
}

/** The parent id a step is shown under: its `parentStepId` when that step exists, else none. */
function parentKey(step: SortableStep, byId: ReadonlyMap<string, SortableStep>): string | null {
  const parent = step.parentStepId
  return typeof parent === 'string' && parent !== step.id && byId.has(parent) ? parent : null
}

function depthIn(byId: ReadonlyMap<string, SortableStep>, id: string): number {
  let current = byId.get(id)
  if (current === undefined) return BROKEN_STEP_DEPTH
  let depth = 2
  const seen = new Set<string>([id])
  for (;;) {
    const parent = current.parentStepId
    if (parent === null || parent === undefined || parent === '') return depth > MAX_STEP_DEPTH ? BROKEN_STEP_DEPTH : depth
    const next = byId.get(parent)
    if (next === undefined || seen.has(parent)) return BROKEN_STEP_DEPTH
    seen.add(parent)
    current = next
    depth += 1
    if (depth > MAX_STEP_DEPTH) return BROKEN_STEP_DEPTH
  }
}

export function childSteps<S extends SortableStep>(steps: readonly S[], parentId?: string | null): S[] {
  const byId = indexSteps(steps)
  const wanted = parentId ?? null
  return steps.filter((step) => step && parentKey(step, byId) === wanted)
}

export function stepTree<S extends SortableStep>(steps: readonly S[]): StepTree<S> {
  const byId = indexSteps(steps)
  const parents = new Set<string>()
  for (const step of steps) {
    const parent = step ? parentKey(step, byId) : null
    if (parent !== null) parents.add(parent)
  }
  return { byId, parents, depth: (id) => depthIn(byId, id) }
}

/** Top-level steps are level 2; a broken or circular chain, or one deeper than 5, counts as 6. */
export function stepDepth(steps: readonly SortableStep[], id: string): number {
  return depthIn(indexSteps(steps), id)
}

function childrenIndex(steps: readonly SortableStep[], byId: ReadonlyMap<string, SortableStep>): Map<string | null, SortableStep[]> {
  const children = new Map<string | null, SortableStep[]>()
  for (const step of steps) {
    if (!step || typeof step.id !== 'string') continue
    const key = parentKey(step, byId)
    const group = children.get(key)
    if (group === undefined) children.set(key, [step])
    else group.push(step)
  }
  return children
}

/** The id and every descendant id. */
export function stepWithDescendants(steps: readonly SortableStep[], id: string): string[] {
  const children = childrenIndex(steps, indexSteps(steps))
  const result: string[] = []
  const seen = new Set<string>()
  const stack = [id]
  while (stack.length > 0) {
    const current = stack.pop()!
    if (seen.has(current)) continue
    seen.add(current)
    result.push(current)
    const kids = children.get(current) ?? []
    for (let i = kids.length - 1; i >= 0; i -= 1) stack.push(kids[i]!.id)
  }
  return result
}

/** The ancestor ids from the top down, excluding the step. */
export function stepAncestors(steps: readonly SortableStep[], id: string): string[] {
  const byId = indexSteps(steps)
  const ancestors: string[] = []
  const seen = new Set<string>([id])
  let parent = byId.get(id)?.parentStepId
  while (typeof parent === 'string' && byId.has(parent) && !seen.has(parent)) {
    seen.add(parent)
    ancestors.push(parent)
    parent = byId.get(parent)!.parentStepId
  }
  return ancestors.reverse()
}

function isEndMarked(step: SortableStep): boolean {
  return Number.isSafeInteger(step.sortOrder) && (step.sortOrder as number) >= STEP_END_MARKER
}

function completionMillis(step: SortableStep): number {
  return typeof step.completedAt === 'string' && step.completedAt !== '' ? new Date(step.completedAt).getTime() : Number.NaN
}

function stepModeComparator(mode: TodoListSortMode): Comparator<SortableStep> {
  if (mode === 'schedule') return scheduleComparator()
  if (mode === 'priority') return (a, b) => numberOr(b.priority, 0) - numberOr(a.priority, 0)
  return () => 0
}

function siblingComparator(mode: TodoListSortMode, completedLast: boolean): Comparator<SortableStep> {
  const byMode = stepModeComparator(mode)
  if (!completedLast) return byMode
  return (a, b) => {
    const aDone = a.isDone === true
    const bDone = b.isDone === true
    if (aDone !== bDone) return aDone ? 1 : -1
    if (!aDone) return byMode(a, b)
    const aMarked = isEndMarked(a)
    const bMarked = isEndMarked(b)
    if (aMarked !== bMarked) return aMarked ? -1 : 1
    if (aMarked) return (a.sortOrder as number) - (b.sortOrder as number)
    const difference = completionMillis(a) - completionMillis(b)
    return Number.isNaN(difference) ? 0 : difference
  }
}

/** The steps in tree display order: each step followed by its sorted children. */
export function orderSteps<S extends SortableStep>(steps: readonly S[], mode: unknown, completedLast = true): S[] {
  const byId = indexSteps(steps)
  const children = childrenIndex(steps, byId) as Map<string | null, S[]>
  const compare = siblingComparator(normalizeSortMode(mode), completedLast)
  for (const group of children.values()) group.sort(compare)
  const result: S[] = []
  const emitted = new Set<S>()
  const walk = (parent: string | null): void => {
    // Iterative depth-first walk, so a very deep chain cannot overflow the stack.
    const stack: S[] = [...(children.get(parent) ?? [])].reverse()
    while (stack.length > 0) {
      const step = stack.pop()!
      if (emitted.has(step)) continue
      emitted.add(step)
      result.push(step)
      const kids = children.get(step.id)
      if (kids) for (let i = kids.length - 1; i >= 0; i -= 1) stack.push(kids[i]!)
    }
  }
  walk(null)
  for (const step of steps) {
    if (!emitted.has(step)) {
      emitted.add(step)
      result.push(step)
    }
  }
  return result
}

export function displaySteps<S extends SortableStep>(steps: readonly S[], mode: unknown, completedLast = true): S[] {
  const normalized = normalizeSortMode(mode)
  const needsOrder =
    normalized !== 'default' ||
    steps.some((step) => typeof step?.parentStepId === 'string' && step.parentStepId !== '') ||
    (completedLast && steps.some((step) => step?.isDone === true))
  return needsOrder ? orderSteps(steps, normalized, completedLast) : [...steps]
}

/** `orderSteps` without the steps that lie under a folded step. */
export function visibleSteps<S extends SortableStep>(
  steps: readonly S[],
  mode: unknown,
  collapsedIds: Iterable<string> | null | undefined,
  completedLast = true,
): S[] {
  const collapsed = new Set(collapsedIds ?? [])
  const ordered = orderSteps(steps, mode, completedLast)
  if (collapsed.size === 0) return ordered
  const byId = indexSteps(steps)
  return ordered.filter((step) => {
    const seen = new Set<string>([step.id])
    let parent = step.parentStepId
    while (typeof parent === 'string' && byId.has(parent) && !seen.has(parent)) {
      if (collapsed.has(parent)) return false
      seen.add(parent)
      parent = byId.get(parent)!.parentStepId
    }
    return true
  })
}

function sameGroupPosition(
  source: SortableStep,
  other: SortableStep,
  mode: TodoListSortMode,
  schedule: Comparator<SortableStep>,
): boolean {
  if (mode === 'priority') return numberOr(source.priority, 0) === numberOr(other.priority, 0)
  if (mode === 'schedule') return schedule(source, other) === 0
  return true
}

export function canReorderStep(
  steps: readonly SortableStep[],
  sourceId: string,
  targetId: string,
  mode: unknown,
  completedLast = true,
): boolean {
  const byId = indexSteps(steps)
  const source = byId.get(sourceId)
  const target = byId.get(targetId)
  if (source === undefined || target === undefined) return false
  if (completedLast && (source.isDone === true) !== (target.isDone === true)) return false
  if (parentKey(source, byId) !== parentKey(target, byId)) return false
  if (completedLast && source.isDone === true) return true
  return sameGroupPosition(source, target, normalizeSortMode(mode), scheduleComparator())
}

/** The new step array after dragging `sourceId` before or after `targetId`. */
export function reorderSteps<S extends SortableStep>(
  steps: readonly S[],
  sourceId: string,
  targetId: string,
  placement: 'before' | 'after',
  mode: unknown,
  completedLast = true,
): S[] {
  if (sourceId === targetId || !canReorderStep(steps, sourceId, targetId, mode, completedLast)) return [...steps]
  const normalized = normalizeSortMode(mode)
  const byId = indexSteps(steps)
  const source = byId.get(sourceId)!
  const sourceParent = parentKey(source, byId)
  const sourceDone = source.isDone === true
  const doneGroup = completedLast && sourceDone
  const schedule = scheduleComparator()
  const inGroup = (step: S): boolean =>
    parentKey(step, byId) === sourceParent &&
    (!completedLast || (step.isDone === true) === sourceDone) &&
    (doneGroup || sameGroupPosition(source, step, normalized, schedule))
  const positions: number[] = []
  steps.forEach((step, index) => {
    if (step && inGroup(step)) positions.push(index)
  })
  const members = new Set(positions.map((index) => steps[index]!))
  const ordered = displaySteps(steps, normalized, completedLast).filter((step) => members.has(step) && step !== source)
  const targetIndex = ordered.findIndex((step) => step.id === targetId)
  if (targetIndex < 0) return [...steps]
  ordered.splice(placement === 'after' ? targetIndex + 1 : targetIndex, 0, source)
  const result = [...steps]
  positions.forEach((position, index) => {
    const step = ordered[index]!
    result[position] = doneGroup ? { ...step, sortOrder: STEP_END_MARKER + index } : step
  })
  return result
}
