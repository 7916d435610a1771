// The sub-task tree of a to-do in the week report: the sub-tasks in the list's order, parents
// before children, at most four levels deep. A sub-task under the fourth level, or whose parent is
// missing, starts a tree of its own at the top. Pure.

import type { TodoStep } from '../../model/records'
import { displaySteps } from '../../model/step-tree'

/** The deepest level a node sits on (the top is 0). */
export const DEEPEST_STEP_NODE = 3

export interface WeekReportStepNode {
  step: TodoStep
  depth: number
  children: WeekReportStepNode[]
}

export function weekReportStepNodes(steps: readonly TodoStep[], sortMode: unknown, completedLast: boolean): WeekReportStepNode[] {
  const list = Array.isArray(steps) ? steps.filter((step) => step && typeof step.id === 'string') : []
  const roots: WeekReportStepNode[] = []
  const placed = new Map<string, WeekReportStepNode>()
  // In display order every parent comes before its children, so each parent is placed already.
  for (const step of displaySteps(list, sortMode, completedLast)) {
    const parent = typeof step.parentStepId === 'string' ? placed.get(step.parentStepId) : undefined
    const nested = parent !== undefined && parent.depth < DEEPEST_STEP_NODE
    const node: WeekReportStepNode = { step, depth: nested ? parent.depth + 1 : 0, children: [] }
    if (nested) parent.children.push(node)
    else roots.push(node)
    if (!placed.has(step.id)) placed.set(step.id, node)
  }
  return roots
}
