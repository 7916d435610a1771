// The week report of the `app` store: the text of the week the week view shows, or of one day of
// it, built from the view's day groups.

import type { Ref } from 'vue'
import type { AppSnapshot } from '../../model/records'
import { buildWeekReport as weekReportText, type WeekReportDay } from '../../model/week-report'
import type { BoardState } from './board-state'

export interface WeekReportNeeds {
  snapshot: Ref<AppSnapshot>
  view: Pick<BoardState, 'periodAnchor'>
  weekTodoGroups: Readonly<Ref<readonly WeekReportDay[]>>
}

export function createWeekReport({ snapshot, view, weekTodoGroups }: WeekReportNeeds) {
  /** The text of the week shown in the week view, or of one day of it. */
  function buildWeekReport(day?: string | null): string {
    return weekReportText({ periodAnchor: view.periodAnchor, weekTodoGroups: weekTodoGroups.value, settings: snapshot.value.settings }, day)
  }

  return { buildWeekReport }
}
