// The `app` store's actions on single to-dos, their steps, repeat occurrences and reminders: the
// pure actions of the model under the same names, each bound to the action runner. The occurrence
// passes also take the board's today anew, so the lists show the occurrences they created.

import {
  acknowledgeTodoReminder,
  addAdvancedReminder,
  addStepAdvancedReminder,
  addTodoStep,
  addTodoWithDetails,
  advancedRemindersForTodo,
  applyReminderPlan,
  armStepFollowUp,
  armTodoFollowUp,
  deleteAdvancedReminder,
  deleteStepAdvancedReminder,
  deleteTodoStep,
  dismissReminderMessage,
  dismissTodoMessages,
  dismissTodoReminder,
  ensureCalendarRepeatOccurrences,
  ensureRepeatReminderOccurrences,
  fireAdvancedReminder,
  fireStepAdvancedReminder,
  reminderMessageIds,
  markReminderFired,
  markTodoRemarkChanged,
  recordReminderMessage,
  reorderTodoStep,
  resolveRepeatTodo,
  setStepCompletionTime,
  setStepFollowUp,
  setTodoCompletionTime,
  setTodoFollowUp,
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
import type { ReminderMessage } from '../../model/reminders'
import type { Ref } from 'vue'
import type { ActionRunner } from './action-runner'

/** Every action the store offers under the model's name, minus its context argument. */
const todoActionTable = {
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
  dismissReminderMessage,
  dismissTodoMessages,
  snoozeReminderMessage,
  markReminderFired,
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
  applyReminderPlan,
  markTodoRemarkChanged,
}

// `any` in the argument list keeps every action assignable whatever its own arguments are.
type TodoAction = (ctx: ActionContext, ...args: any[]) => ActionResult<any>
type BoundAction<F> = F extends (ctx: ActionContext, ...args: infer A) => ActionResult<infer T> ? (...args: A) => T : never
type BoundActions<M> = { [K in keyof M]: BoundAction<M[K]> }
type Unbound<F> = F extends (ctx: ActionContext, ...args: infer A) => infer R ? (...args: A) => R : never

function bindActions<M extends Record<string, TodoAction>>(table: M, runner: ActionRunner): BoundActions<M> {
  const bound: Record<string, unknown> = {}
  for (const [name, action] of Object.entries(table)) {
    bound[name] = (...args: unknown[]) => runner.run((ctx) => action(ctx, ...args))
  }
  return bound as BoundActions<M>
}

export interface TodoActionNeeds {
  runner: ActionRunner
  mutationsAllowed: Ref<boolean>
  /** Takes the board's today anew. */
  refreshViewToday: () => void
}

export function createTodoActions({ runner, mutationsAllowed, refreshViewToday }: TodoActionNeeds) {
  /** Records the message of a fired reminder; an existing message for the same firing is answered as it is. */
  function recordMessage(
    todoId: string,
    scheduledAt: string,
    kind = 'base',
    sourceReminderId: string | null = null,
    stepId: string | null = null,
    firedAt?: string,
  ): ReminderMessage {
    return runner.run((ctx) => recordReminderMessage(ctx, { todoId, scheduledAt, kind, sourceReminderId, stepId, firedAt }))
  }

  const ensureReminderOccurrences: BoundAction<typeof ensureRepeatReminderOccurrences> = (...args) => {
    if (mutationsAllowed.value) refreshViewToday()
    return runner.run((ctx) => ensureRepeatReminderOccurrences(ctx, ...args))
  }

  const ensureCalendarOccurrences: BoundAction<typeof ensureCalendarRepeatOccurrences> = (...args) => {
    refreshViewToday()
    return runner.run((ctx) => ensureCalendarRepeatOccurrences(ctx, ...args))
  }

  const remindersForTodo: Unbound<typeof advancedRemindersForTodo> = (...args) => advancedRemindersForTodo(runner.readContext(), ...args)
  const messageIds: Unbound<typeof reminderMessageIds> = () => reminderMessageIds(runner.readContext())

  return {
    ...bindActions(todoActionTable, runner),
    recordReminderMessage: recordMessage,
    ensureRepeatReminderOccurrences: ensureReminderOccurrences,
    ensureCalendarRepeatOccurrences: ensureCalendarOccurrences,
    advancedRemindersForTodo: remindersForTodo,
    reminderMessageIds: messageIds,
    batchReminderMessages: runner.batchReminderMessages,
  }
}

export type TodoActions = ReturnType<typeof createTodoActions>
