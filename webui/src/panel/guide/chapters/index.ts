// The usage guide's chapters, in the order the guide numbers them.

import type { GuideChapter } from '../guide-types'
import { accountChapter } from './account'
import { calendarChapter } from './calendar'
import { dockingChapter } from './docking'
import { entriesChapter } from './entries'
import { notesChapter } from './notes'
import { personalizeChapter } from './personalize'
import { remindersChapter } from './reminders'
import { searchDataChapter } from './search-data'
import { startupKeysChapter, type GuideKeys } from './startup-keys'
import { tabsChapter } from './tabs'
import { todosChapter } from './todos'

export type { GuideKeys } from './startup-keys'

export function guideChapters(keys: GuideKeys): GuideChapter[] {
  return [
    entriesChapter,
    dockingChapter,
    tabsChapter,
    personalizeChapter,
    todosChapter,
    notesChapter,
    calendarChapter,
    remindersChapter,
    searchDataChapter,
    startupKeysChapter(keys),
    accountChapter,
  ]
}

const NUMERALS = ['一', '二', '三', '四', '五', '六', '七', '八', '九', '十', '十一']

/** "一" to "十一" for the chapters in order. */
export function chapterNumeral(index: number): string {
  return NUMERALS[index] ?? String(index + 1)
}
