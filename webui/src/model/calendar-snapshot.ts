// What the calendar window is sent of the store: the snapshot without note texts, only the to-do
// categories, and the effective theme among the settings. Pure; the result shares the to-do and tag
// records with its input, so it is meant to be serialised at once.

import { CATEGORY_KIND_LIST, type AppSnapshot } from './records'

export type CalendarViewSnapshot = AppSnapshot & { settings: AppSnapshot['settings'] & { themeId: string } }

export function calendarViewSnapshot(snapshot: AppSnapshot, themeId: string): CalendarViewSnapshot {
  return {
    ...snapshot,
    notes: [],
    categories: snapshot.categories.filter((category) => category.kind === CATEGORY_KIND_LIST),
    settings: { ...snapshot.settings, themeId },
  }
}
