// Before a backup is written, an open to-do editor saves the edits it still holds. The main window
// asks through the native side (which knows whether an editor is open) and waits for the editor's
// ready event; the editor window answers with the flush's outcome.

import { emitEventTo, errorText, listen, requestMigrationEditorFlush } from '../bridge'
import { newRequestId } from './channel'
import { WINDOW_EVENTS, WINDOW_LABELS } from './events'
import { senderOf } from './host'
import type { MigrationEditorFlush, MigrationEditorReady } from './payloads'

export const MIGRATION_EDITOR_FLUSH_TIMEOUT_MS = 30_000
export const MIGRATION_EDITOR_FLUSH_TIMEOUT_MESSAGE = '待办详情尚未保存，请稍后重试'

/** Main window: resolves once the open editor has saved (at once when none is open); rejects with the editor's error or the time-out text. */
export function flushTodoEditorForMigration(): Promise<void> {
  const id = newRequestId()
  return new Promise<void>((resolve, reject) => {
    let timer: ReturnType<typeof setTimeout> | null = null
    let done = false
    const finish = (error?: string): void => {
      if (done) return
      done = true
      stop()
      if (timer !== null) clearTimeout(timer)
      if (error) reject(error)
      else resolve()
    }
    const stop = listen<MigrationEditorReady>(WINDOW_EVENTS.migrationEditorReady, (ready) => {
      if (senderOf(ready) !== WINDOW_LABELS.todoEditor || ready.id !== id) return
      finish(typeof ready.error === 'string' ? ready.error : '')
    })
    requestMigrationEditorFlush(id).then(
      (open) => {
        if (!open) return finish()
        timer = setTimeout(() => finish(MIGRATION_EDITOR_FLUSH_TIMEOUT_MESSAGE), MIGRATION_EDITOR_FLUSH_TIMEOUT_MS)
      },
      (failure: unknown) => finish(errorText(failure)),
    )
  })
}

/** Editor window: answers every flush request with the outcome of `flush`; returns the function that stops. */
export function answerMigrationEditorFlush(flush: () => Promise<void>): () => void {
  return listen<MigrationEditorFlush>(WINDOW_EVENTS.migrationEditorFlush, (request) => {
    const id = request?.id
    if (typeof id !== 'string') return
    const ready = (error: string): Promise<void> =>
      emitEventTo(WINDOW_LABELS.main, WINDOW_EVENTS.migrationEditorReady, { id, error } satisfies MigrationEditorReady).catch(() => undefined)
    void flush().then(
      () => ready(''),
      (failure: unknown) => ready(errorText(failure)),
    )
  })
}
