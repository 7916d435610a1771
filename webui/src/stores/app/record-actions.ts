// The record actions of the `app` store: the pure actions over the snapshot, each bound to the
// store's context (snapshot, clock, read-only flag) and run through one wrapper that turns the
// action's result into a save and a notice. Single script thread, like the store.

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
