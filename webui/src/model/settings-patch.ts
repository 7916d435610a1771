// The settings a detached settings window may change, and how its changes travel: the difference
// between two settings objects, applying such a difference, and the copy of a snapshot the window
// may hold before it has loaded the real one (no note or remark text in it). Pure functions.

import type { AppSettings, AppSnapshot } from './records'

/** The keys the settings window may change, in this order. */
export const SETTINGS_KEYS = [
  'autoStart',
  'startHiddenToTray',
  'trayFlashEnabled',
  'systemNotificationEnabled',
  'reminderSoundEnabled',
  'reminderSoundId',
  'todoDateMode',
  'overdueTodoMode',
  'showTodoNotesInList',
  'showTodoImagesInList',
  'showTodoProgress',
  'showSubtaskProgress',
  'showRailMessageBadge',
  'todoProgressStyle',
  'todoNotesPreviewLines',
  'todoListSortMode',
  'completedSubtasksLast',
  'todayCompletionAnimation',
  'enableNaturalLanguageInput',
  'quickRecordingEnabled',
  'uiFontFamily',
  'uiFontSize',
  'uiChromeFontSize',
  'railTabSizePercent',
  'railTabCount',
  'uiReadingVersion',
  'uiScalePercent',
  'uiContrast',
  'uiTextColors',
  'quietHoursEnabled',
  'quietHoursStart',
  'quietHoursEnd',
] as const

export type SettingsKey = (typeof SETTINGS_KEYS)[number]

export const FORBIDDEN_SETTINGS_FIELD_MESSAGE = '设置更新包含不允许的字段'

const ALLOWED: ReadonlySet<string> = new Set(SETTINGS_KEYS)

/** What a save sends: each key whose value changed, with its new value (null when it was removed). */
export type SettingsPatch = Partial<Record<SettingsKey, unknown>>

type LooseSettings = Record<string, unknown>

/** Every allowed key whose JSON text differs between `base` and `next`, valued with the new value or null when `next` lacks it. */
export function settingsDiff(base: LooseSettings, next: LooseSettings): SettingsPatch {
  const patch: SettingsPatch = {}
  for (const key of SETTINGS_KEYS) {
    if (JSON.stringify(base[key]) === JSON.stringify(next[key])) continue
    patch[key] = next[key] === undefined ? null : next[key]
  }
  return patch
}

/**
 * Applies a patch to `settings` in place: null removes a key, any other value is stored. A key
 * outside the allowed ones refuses the whole patch (throws, nothing changed). Afterwards the scale
 * is always 100 % and the retired enhanced contrast reads as the theme's.
 */
export function applySettingsPatch(settings: LooseSettings | AppSettings, patch: unknown): void {
  const entries = typeof patch === 'object' && patch !== null && !Array.isArray(patch) ? Object.entries(patch) : []
  if (entries.some(([key]) => !ALLOWED.has(key))) throw new Error(FORBIDDEN_SETTINGS_FIELD_MESSAGE)
  const target = settings as LooseSettings
  for (const [key, value] of entries) {
    if (value === null) delete target[key]
    else target[key] = value
  }
  target.uiScalePercent = 100
  if (target.uiContrast === 'enhanced') target.uiContrast = 'theme'
}

/** A copy of `snapshot` without the text of notes, legacy notes and to-do and sub-task remarks. */
export function settingsBootstrapSnapshot(snapshot: AppSnapshot): AppSnapshot {
  return {
    ...snapshot,
    categories: snapshot.categories.map((category) => ({ ...category, content: '' })),
    notes: snapshot.notes.map((note) => ({ ...note, content: '' })),
    todos: snapshot.todos.map((todo) => ({ ...todo, notes: '', steps: todo.steps.map((step) => ({ ...step, notes: '' })) })),
  }
}
