// The main window's answer to the calendar window's commands. The calendar never changes data
// itself: it sends a command, the main window applies it to the store and sends back fresh data, and
// a text the store returns (a refused move, an invalid progress) as a `calendar-message`. Only the
// calendar window is heard. While a backup restore or an import replaces the data every command is
// ignored, and while no account data is loaded the data commands only get the empty snapshot. A
// command made on the data of another account (switched meanwhile) changes nothing either: the
// calendar just gets the current data.

import { listen } from '../../bridge'
import type { TodoDraft } from '../../model/todo-draft'
import { calendarDayDraft } from '../../model/todo-draft'
import type { AppStore } from '../../stores/app'
import { WINDOW_EVENTS, WINDOW_LABELS } from '../events'
import { hostRequests, replyTo } from '../host'
import type { CalendarCommand } from '../payloads'
import { acceptsScope, type AccountGate } from './account-gate'
import type { CalendarFeed } from './calendar-feed'

/** How the calendar reaches the to-do editor; the editor's host supplies it. */
export interface CalendarEditorLink {
  /** Opens the editor on a to-do or one of its sub-tasks (history reset), remembering it came from the calendar. */
  open(todoId: string, stepId: string | null): Promise<void> | void
  /** Opens the editor on a new to-do that exists only as a draft until it gets a title. */
  openDraft(draft: TodoDraft): Promise<void> | void
  /** Closes the editor state when the editor was opened from the calendar. */
  dismissFromCalendar(): void
}

export type CalendarStore = Pick<
  AppStore,
  | 'snapshot'
  | 'dataTransferBusy'
  | 'scheduleSave'
  | 'ensureCalendarRepeatOccurrences'
  | 'setTodoProgress'
  | 'setTodoCompletionTime'
  | 'moveCalendarTodo'
  | 'reorderCalendarSpecialTodo'
  | 'reorderTodoStep'
  | 'resolveRepeatTodo'
  | 'toggleTodo'
  | 'toggleTodoStep'
>

export interface CalendarHostNeeds extends AccountGate {
  app: CalendarStore
  feed: CalendarFeed
  editor: CalendarEditorLink
}

function text(value: unknown): string | null {
  return typeof value === 'string' ? value : null
}

export function installCalendarHost(needs: CalendarHostNeeds): () => void {
  const { app, feed } = needs
  // A move between two days carries an id; a resend of one already applied must not move it twice.
  const appliedMoves = new Set<string>()

  function message(value: unknown): void {
    const notice = text(value)
    if (notice) void replyTo(WINDOW_LABELS.calendar, WINDOW_EVENTS.calendarMessage, notice)
  }

  async function apply(command: CalendarCommand): Promise<void> {
    switch (command.kind) {
      case 'ensure-repeat':
        app.ensureCalendarRepeatOccurrences(command.through, command.from)
        return
      case 'set-progress':
        message(app.setTodoProgress(command.todoId, command.percent, command.stepId ?? null))
        return
      case 'set-completion-time':
        message(app.setTodoCompletionTime(command.todoId, String(command.completedAt ?? '')))
        return
      case 'move': {
        if (typeof command.requestId === 'string') {
          if (appliedMoves.has(command.requestId)) return
          appliedMoves.add(command.requestId)
        }
        const result = app.moveCalendarTodo(command.todoId, command.day, command.targetId ?? null, command.placement, command.carryPast === true, command.fromDay ?? null, command.shiftReminders === true)
        void replyTo(WINDOW_LABELS.calendar, WINDOW_EVENTS.calendarMessage, result)
        return
      }
      case 'reorder-special':
        message(app.reorderCalendarSpecialTodo(command.list, command.todoId, command.targetId, command.placement))
        return
      case 'reorder-step':
        app.reorderTodoStep(command.todoId, command.sourceId, command.targetId, command.placement)
        return
      case 'create': {
        const draft = calendarDayDraft(app.snapshot, command.day, command.categoryId)
        if (draft) await needs.editor.openDraft(draft)
        return
      }
      case 'edit': {
        const todo = app.resolveRepeatTodo(command.todoId)
        if (todo) await needs.editor.open(todo.id, command.stepId ?? null)
        return
      }
      case 'toggle': {
        const todo = app.resolveRepeatTodo(command.todoId)
        if (!todo) return
        if (command.stepId) app.toggleTodoStep(todo, command.stepId)
        else app.toggleTodo(todo)
        return
      }
    }
  }

  async function handle(command: CalendarCommand): Promise<void> {
    if (command.kind === 'refresh') {
      feed.start()
      if (!app.dataTransferBusy) await feed.push()
      return
    }
    if (app.dataTransferBusy) return
    if (command.kind === 'autostart-enabled') {
      if (acceptsScope(needs, command.scope)) {
        app.snapshot.settings.autoStart = true
        app.scheduleSave()
      }
      return
    }
    if (command.kind === 'dismiss-editor') {
      needs.editor.dismissFromCalendar()
      return
    }
    if (acceptsScope(needs, command.scope)) await apply(command)
    await feed.push()
  }

  const stops = [
    hostRequests<CalendarCommand>(WINDOW_EVENTS.calendarCommand, [WINDOW_LABELS.calendar], (command) => {
      if (typeof command.kind === 'string') return handle(command)
    }),
    listen(WINDOW_EVENTS.calendarWindowDestroyed, () => feed.stop()),
  ]
  return () => {
    stops.forEach((stop) => stop())
    feed.stop()
  }
}
