// The names every window agrees on: window labels and the events of the requests between windows.
// A request goes to the main window's label; its reply goes to the label of the window that asked.

import { SETTINGS_REPLY_EVENT, SETTINGS_REQUEST_EVENT } from '../bridge'

export const WINDOW_LABELS = {
  main: 'main',
  quickAdd: 'quick-add',
  todoEditor: 'todo-editor',
  calendar: 'calendar',
  export: 'export',
  settings: 'settings',
} as const

export type WindowLabel = (typeof WINDOW_LABELS)[keyof typeof WINDOW_LABELS]

export const WINDOW_EVENTS = {
  quickAddRequest: 'quick-add-request',
  quickAddResult: 'quick-add-result',
  quickAddTagRequest: 'quick-add-tag-request',
  quickAddTagResult: 'quick-add-tag-result',
  tagManagerRequest: 'tag-manager-request',
  tagManagerReturn: 'tag-manager-return',
  todoEditorCommand: 'todo-editor-command',
  todoEditorClosed: 'todo-editor-closed',
  calendarCommand: 'calendar-command',
  calendarSnapshot: 'calendar-snapshot',
  calendarMessage: 'calendar-message',
  calendarWindowDestroyed: 'calendar-window-destroyed',
  exportFlushRequest: 'export-flush-request',
  exportFlushReady: 'export-flush-ready',
  noteReferenceRequest: 'note-reference-request',
  noteReferenceReply: 'note-reference-reply',
  migrationEditorFlush: 'migration-editor-flush',
  migrationEditorReady: 'migration-editor-ready',
  settingsRequest: SETTINGS_REQUEST_EVENT,
  settingsReply: SETTINGS_REPLY_EVENT,
  settingsWindowReady: 'settings-window-ready',
  settingsWindowClosed: 'settings-window-closed',
  settingsPanelHold: 'settings-panel-hold',
  quickAddOpenFailed: 'quick-add-open-failed',
} as const
