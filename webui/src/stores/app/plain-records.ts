// The to-dos and advanced reminders as the getters of the `app` store read them: the plain records,
// taken anew after every change made through `mutate` (or when the arrays are replaced). Observing
// every field of thousands of reactive to-dos costs more than rebuilding a list, so the getters read
// these and hand out the reactive records (Vue keeps one proxy per record). Page thread only.

import { computed, reactive, toRaw, type Ref } from 'vue'
import type { AdvancedReminder, AppSnapshot, TodoRecord } from '../../model/records'

/** The records of a list as plain objects, whatever the list holds. */
export function plainRecords<T extends object>(list: readonly T[]): T[] {
  return list.map((record) => toRaw(record))
}

/** The reactive record of each plain one. */
export function storedRecords<T extends object>(list: readonly T[]): T[] {
  return list.map((record) => reactive(record) as T)
}

/** The array's own object: its records are read without being observed. */
function toRawList<T>(list: readonly T[] | null | undefined): readonly T[] {
  const raw = toRaw(list)
  return Array.isArray(raw) ? raw : []
}

export interface PlainRecords {
  todos: TodoRecord[]
  advancedReminders: AdvancedReminder[]
}

export function createPlainRecords(snapshot: Ref<AppSnapshot>, todosRevision: Readonly<Ref<number>>): Readonly<Ref<PlainRecords>> {
  return computed(() => {
    void todosRevision.value
    return {
      todos: plainRecords(toRawList(snapshot.value.todos)),
      advancedReminders: plainRecords(toRawList(snapshot.value.advancedReminders)),
    }
  })
}
