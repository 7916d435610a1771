// The asking side of the channels whose asker is not one window's own business: note references
// (the editor and quick add both ask) and the export window's flush. Each settles with the main
// window's answer or rejects with its error text or the channel's time-out text.

import type { ReferenceCandidate } from '../model/reference-picker'
import type { ReferenceTarget } from '../model/references'
import { sendWindowRequest } from './channel'
import { WINDOW_EVENTS } from './events'
import type { AskingWindow, ExportFlushReady, NoteReferenceReply } from './payloads'

export const NOTE_REFERENCE_TIMEOUT_MS = 6000
export const NOTE_REFERENCE_TIMEOUT_MESSAGE = '主面板暂未响应，请重试'
export const EXPORT_FLUSH_TIMEOUT_MS = 30_000
export const EXPORT_FLUSH_TIMEOUT_MESSAGE = '等待最新便签保存超时，请回到主面板确认图片保存完成后重试'

async function askReference(request: { kind: 'list' } | { kind: 'open'; address: ReferenceTarget }, source: AskingWindow, scope: string): Promise<NoteReferenceReply> {
  const reply = await sendWindowRequest<NoteReferenceReply>(
    { ...request, source },
    {
      request: WINDOW_EVENTS.noteReferenceRequest,
      reply: WINDOW_EVENTS.noteReferenceReply,
      idField: 'id',
      scope,
      timeoutMs: NOTE_REFERENCE_TIMEOUT_MS,
      timeoutMessage: NOTE_REFERENCE_TIMEOUT_MESSAGE,
    },
  )
  if ('error' in reply) throw reply.error
  return reply
}

/** The notes and to-dos a title may link, from the main window. */
export async function listNoteReferenceTargets(source: AskingWindow, scope: string): Promise<ReferenceCandidate[]> {
  const reply = await askReference({ kind: 'list' }, source, scope)
  return 'targets' in reply ? reply.targets : []
}

/** Has the main window open a linked note or to-do. */
export async function openNoteReferenceTarget(source: AskingWindow, scope: string, address: ReferenceTarget): Promise<void> {
  await askReference({ kind: 'open', address }, source, scope)
}

/** Export window: has the main window write everything before the export reads the data. */
export async function requestExportFlush(): Promise<void> {
  const reply = await sendWindowRequest<ExportFlushReady>(
    {},
    {
      request: WINDOW_EVENTS.exportFlushRequest,
      reply: WINDOW_EVENTS.exportFlushReady,
      idField: 'id',
      timeoutMs: EXPORT_FLUSH_TIMEOUT_MS,
      timeoutMessage: EXPORT_FLUSH_TIMEOUT_MESSAGE,
    },
  )
  if (reply.error) throw reply.error
}
