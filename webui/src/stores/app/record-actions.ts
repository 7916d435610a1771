// The record actions of the `app` store: the pure actions over the snapshot, each bound to the
// store's context (snapshot, clock, read-only flag) and run through one wrapper that turns the
// action's result into a save and a notice. Single script thread, like the store.

import { reactive, type Ref } from 'vue'

import {
  acknowledgeTodoReminder,
  addAdvancedReminder,
  addStepAdvancedReminder,
  addTodoStep,
  advancedRemindersForTodo,
  applyReminderPlan,
  armStepFollowUp,
  armTodoFollowUp,
  deleteAdvancedReminder,
  deleteStepAdvancedReminder,
  dueRepeatReminders,
  ensureRepeatReminderOccurrences,
  fireAdvancedReminder,
  fireStepAdvancedReminder,
  markTodoRemarkChanged,
  nextRepeatReminderAt,
  setStepFollowUp,
  setTodoFollowUp,
  addTodoWithDetails,
  deleteTodoStep,
  dismissReminderMessage,
  dismissTodoMessages,
  dismissTodoReminder,
  ensureCalendarRepeatOccurrences,
  mergedReminderMessages,
  pendingReminderMessages,
  recordReminderMessage,
  reorderTodoStep,
  resolveRepeatTodo,
  setStepCompletionTime,
  setTodoCompletionTime,
  setTodoProgress,
  setTodoStepsExpanded,
  snoozeReminderMessage,
  snoozeTodoReminder,
  snoozeTodoReminderUntil,
  toggleTag,
  toggleTodo,
  toggleTodoPin,
  toggleTodoStep,
  updateTodo,
  updateTodoStep,
  type ActionContext,
  type ActionResult,
} from '../../model/actions'
import type { AppSnapshot } from '../../model/records'
import type { ChangeKind } from './save-timing'

/** Every action the store offers under the same name, minus its context argument. */
export const recordActionTable = {
  addTodoWithDetails,
  updateTodo,
  toggleTodo,
  setTodoProgress,
  setTodoCompletionTime,
  addTodoStep,
  toggleTodoStep,
  updateTodoStep,
  deleteTodoStep,
  reorderTodoStep,
  setStepCompletionTime,
  setTodoStepsExpanded,
  toggleTag,
  toggleTodoPin,
  resolveRepeatTodo,
  ensureCalendarRepeatOccurrences,
  recordReminderMessage,
  dismissReminderMessage,
  dismissTodoMessages,
  snoozeReminderMessage,
  acknowledgeTodoReminder,
  dismissTodoReminder,
  snoozeTodoReminderUntil,
  snoozeTodoReminder,
  addAdvancedReminder,
  deleteAdvancedReminder,
  fireAdvancedReminder,
  setTodoFollowUp,
  armTodoFollowUp,
  addStepAdvancedReminder,
  deleteStepAdvancedReminder,
  fireStepAdvancedReminder,
  setStepFollowUp,
  armStepFollowUp,
  ensureRepeatReminderOccurrences,
  applyReminderPlan,
  markTodoRemarkChanged,
}

/** Views of the snapshot that the same context answers; they change nothing. */
export const recordQueryTable = {
  mergedReminderMessages,
  pendingReminderMessages,
  advancedRemindersForTodo,
  dueRepeatReminders,
  nextRepeatReminderAt,
}

// `any` in the argument list keeps every action assignable whatever its own arguments are.
type RecordAction = (ctx: ActionContext, ...args: any[]) => ActionResult<any>
type RecordQuery = (ctx: ActionContext, ...args: any[]) => unknown

type BoundAction<F> = F extends (ctx: ActionContext, ...args: infer A) => ActionResult<infer T> ? (...args: A) => T : never
type BoundQuery<F> = F extends (ctx: ActionContext, ...args: infer A) => infer R ? (...args: A) => R : never

export type BoundActions<M> = { [K in keyof M]: BoundAction<M[K]> }
export type BoundQueries<M> = { [K in keyof M]: BoundQuery<M[K]> }

/** Runs one action against the store and answers its value (the refusal value when refused). */
export type ActionRunner = <A extends unknown[], T>(action: (ctx: ActionContext, ...args: A) => ActionResult<T>, args: A) => T

export function bindActions<M extends Record<string, RecordAction>>(table: M, run: ActionRunner): BoundActions<M> {
  const bound: Record<string, unknown> = {}
  for (const [name, action] of Object.entries(table)) {
    bound[name] = (...args: unknown[]) => run(action, args)
  }
  return bound as BoundActions<M>
}

export function bindQueries<M extends Record<string, RecordQuery>>(table: M, context: () => ActionContext): BoundQueries<M> {
  const bound: Record<string, unknown> = {}
  for (const [name, query] of Object.entries(table)) {
    bound[name] = (...args: unknown[]) => query(context(), ...args)
  }
  return bound as BoundQueries<M>
}

/** What the wrapper needs of the store; `mutate` is the store's (see store.ts). */
export interface ActionCore {
  snapshot: Ref<AppSnapshot>
  mutationsAllowed: Ref<boolean>
  mutate: <T>(
    kind: ChangeKind,
    change: (snapshot: AppSnapshot) => T,
    options?: { changed?: (value: T) => boolean; delay?: number; kindOf?: (value: T) => ChangeKind; leavesTodos?: boolean },
  ) => { ok: true; value: T } | { ok: false; refusal: 'read-only' | 'transfer-busy' }
  showNotice: (message: string) => void
}

export interface RunOptions {
  /** The save delay of a change (milliseconds), in place of the edit/structural rule. */
  delay?: number
  /** The action never changes a to-do or an advanced reminder (see `MutateOptions`). */
  leavesTodos?: boolean
}

/** An action's whole result, and whether it ran against the live snapshot (false when refused). */
export interface ActionRun<R> {
  applied: boolean
  result: R
}

/** A record an action returns is handed out as the reactive one the snapshot holds, not its raw form. */
export function asStored<T>(value: T): T {
  return value !== null && typeof value === 'object' ? (reactive(value) as T) : value
}

export function createActionRunner(core: ActionCore) {
  function actionContext(target: AppSnapshot, allowed: boolean): ActionContext {
    return { snapshot: target, now: new Date(), mutationsAllowed: allowed }
  }

  /**
   * Runs an action through `mutate`: nothing is saved unless it changed something, and a
   * structural change is written at once. A refused call runs the action as read-only, which leaves
   * the snapshot alone and answers the action's own refusal value (nothing, null or a text).
   */
  function runFull<R extends ActionResult<unknown>>(action: (ctx: ActionContext) => R, options: RunOptions = {}): ActionRun<R> {
    const outcome = core.mutate('edit', (target) => action(actionContext(target, true)), {
      changed: (result) => result.changed,
      kindOf: (result) => (result.structural ? 'structural' : 'edit'),
      delay: options.delay,
      leavesTodos: options.leavesTodos,
    })
    if (outcome.ok) {
      if (outcome.value.notice !== null) core.showNotice(outcome.value.notice)
      return { applied: true, result: outcome.value }
    }
    const result = action(actionContext(core.snapshot.value, false))
    // A transfer in progress has already said why; the action's read-only text would mislead.
    if (outcome.refusal !== 'transfer-busy' && result.notice !== null) core.showNotice(result.notice)
    return { applied: false, result }
  }

  const runAction: ActionRunner = (action, args) => asStored(runFull((ctx) => action(ctx, ...args)).result.value)

  return { actionContext, runFull, runAction }
}

export type ActionRunnerKit = ReturnType<typeof createActionRunner>
