// The `app` store's getters over reminders: every advanced reminder in time order, the reminder
// messages still waiting for the user with their to-dos, and when the next occurrence not yet made
// reminds. They read the plain records (see plain-records.ts), so they follow every change made
// through the store, and the occurrence passes, which take the board's today anew. Page thread only.

import { computed, toRaw, type Ref } from 'vue'
import {
  advancedRemindersInOrder,
  nextRepeatReminderAt as nextRepeatReminderAtOf,
  pendingReminderMessages as pendingMessagesOf,
  type ActionContext,
} from '../../model/actions'
import type { AppSnapshot, TodoRecord } from '../../model/records'
import { storedRecords, type PlainRecords } from './plain-records'

export interface ReminderGetterNeeds {
  snapshot: Ref<AppSnapshot>
  records: Readonly<Ref<PlainRecords>>
  /** The board's today, moved by the occurrence passes. */
  viewToday: () => string
}

export function createReminderGetters({ snapshot, records, viewToday }: ReminderGetterNeeds) {
  /** A read of the plain records; nothing here changes the snapshot. */
  function plainContext(): ActionContext {
    const { todos, advancedReminders } = records.value
    return { snapshot: { ...toRaw(snapshot.value), todos, advancedReminders }, now: new Date(), mutationsAllowed: false }
  }

  const advancedReminders = computed(() => storedRecords(advancedRemindersInOrder(records.value.advancedReminders)))

  const pendingReminderMessages = computed(() => pendingMessagesOf(plainContext()))

  const pendingReminders = computed(() => {
    const todos = new Map(records.value.todos.map((todo) => [todo.id, todo]))
    const shown = new Map<string, TodoRecord>()
    for (const message of pendingReminderMessages.value) {
      const todo = todos.get(message.todoId)
      if (todo !== undefined && !shown.has(todo.id)) shown.set(todo.id, todo)
    }
    return storedRecords([...shown.values()])
  })

  const pendingReminderCount = computed(() => pendingReminderMessages.value.length)

  const nextRepeatReminderAt = computed(() => {
    void viewToday()
    return nextRepeatReminderAtOf(plainContext())
  })

  return {
    advancedReminders,
    // The scheduler considers every advanced reminder.
    notificationReminders: advancedReminders,
    pendingReminderMessages,
    pendingReminders,
    pendingReminderCount,
    nextRepeatReminderAt,
  }
}
