// The one wrapper every record action of the `app` store runs through: the pure action gets the
// store's context (snapshot, clock, read-only flag, the tag action), runs inside `mutate`, and its
// result becomes a save and, when it has one, a notice. Single script thread, like the store.

import { reactive, toRaw, type Ref } from 'vue'
import { createTag, mergedReminderMessages, type ActionContext, type ActionResult } from '../../model/actions'
import type { ReminderMessage } from '../../model/reminders'
import type { AppSnapshot } from '../../model/records'
import type { Mutate } from './core'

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

export interface ActionRunnerNeeds {
  snapshot: Ref<AppSnapshot>
  mutationsAllowed: Ref<boolean>
  mutate: Mutate
  showNotice: (message: string) => void
}

export function createActionRunner({ snapshot, mutationsAllowed, mutate, showNotice }: ActionRunnerNeeds) {
  let messageBatch: { messages: ReminderMessage[] } | null = null

  function actionContext(target: AppSnapshot, allowed: boolean): ActionContext {
    const ctx: ActionContext = {
      snapshot: target,
      now: new Date(),
      mutationsAllowed: allowed,
      plainSnapshot: toRaw(target),
      // A to-do added with tag names that no tag has yet gets those tags made for it.
      createTag: (name) => createTag(ctx, name).value,
      ...(messageBatch ? { messageBatch } : {}),
    }
    return ctx
  }

  /**
   * Runs `run` with the reminder messages merged once: the actions it calls (recording messages,
   * firing reminders) share that list. Messages the records imply only after a reminder is marked
   * carry the id of the message recorded for it, so none is missed.
   */
  function batchReminderMessages<T>(run: () => T): T {
    if (messageBatch) return run()
    messageBatch = { messages: mergedReminderMessages(actionContext(snapshot.value, mutationsAllowed.value)) }
    try {
      return run()
    } finally {
      messageBatch = null
    }
  }

  /** The context of a read: the live snapshot, as read-only as the store is. */
  function readContext(): ActionContext {
    return actionContext(snapshot.value, mutationsAllowed.value)
  }

  /**
   * Runs an action through `mutate`: nothing is saved unless it changed something, and a
   * structural change is written at once. A refused call runs the action as read-only, which leaves
   * the snapshot alone and answers the action's own refusal value (nothing, null or a text).
   */
  function runFull<R extends ActionResult<unknown>>(action: (ctx: ActionContext) => R, options: RunOptions = {}): ActionRun<R> {
    const outcome = mutate('edit', (target) => action(actionContext(target, true)), {
      changed: (result) => result.changed,
      kindOf: (result) => (result.structural ? 'structural' : 'edit'),
      delay: options.delay,
      leavesTodos: options.leavesTodos,
    })
    if (outcome.ok) {
      if (outcome.value.notice !== null) showNotice(outcome.value.notice)
      return { applied: true, result: outcome.value }
    }
    const result = action(actionContext(snapshot.value, false))
    // A transfer in progress has already said why; the action's read-only text would mislead.
    if (outcome.refusal !== 'transfer-busy' && result.notice !== null) showNotice(result.notice)
    return { applied: false, result }
  }

  /** Runs an action and answers its value, a record as the reactive one the snapshot holds. */
  function run<T>(action: (ctx: ActionContext) => ActionResult<T>, options?: RunOptions): T {
    return asStored(runFull(action, options).result.value)
  }

  /** A change of what is viewed: applied also when read-only, saved only when edits are allowed. */
  function runView<T>(action: (ctx: ActionContext) => ActionResult<T>, options?: RunOptions): T {
    if (mutationsAllowed.value) return run(action, options)
    return asStored(action(actionContext(snapshot.value, true)).value)
  }

  return { actionContext, readContext, runFull, run, runView, batchReminderMessages }
}

export type ActionRunner = ReturnType<typeof createActionRunner>
