// Before the export window reads the data it asks the main window to write everything first: the
// note images still uploading, then the snapshot. Success is the empty error text, and only when
// nothing is left unsaved.

import { errorText } from '../../bridge'
import type { AppStore } from '../../stores/app'
import { WINDOW_EVENTS, WINDOW_LABELS } from '../events'
import { hostRequests, replyTo } from '../host'
import type { ExportFlushReady, ExportFlushRequest } from '../payloads'

export const EXPORT_NOT_READY_MESSAGE = '请先登录并等待数据加载完成'
export const EXPORT_IMAGES_PENDING_MESSAGE = '图片尚未保存完成，请稍后重试'
export const EXPORT_UNSAVED_MESSAGE = '最新内容尚未保存，请稍后重试'

export interface ExportFlushNeeds {
  app: Pick<AppStore, 'ready' | 'flushPendingNoteUploads' | 'saveNow' | 'hasUnsavedChanges'>
  loginRequired(): boolean
}

/** The error text of one flush, the empty text when everything is written. */
export async function flushForExport({ app, loginRequired }: ExportFlushNeeds): Promise<string> {
  if (!app.ready || loginRequired()) return EXPORT_NOT_READY_MESSAGE
  try {
    if (!(await app.flushPendingNoteUploads())) return EXPORT_IMAGES_PENDING_MESSAGE
    await app.saveNow()
    return app.hasUnsavedChanges() ? EXPORT_UNSAVED_MESSAGE : ''
  } catch (failure) {
    return errorText(failure)
  }
}

export function installExportFlushHost(needs: ExportFlushNeeds): () => void {
  return hostRequests<ExportFlushRequest>(WINDOW_EVENTS.exportFlushRequest, [WINDOW_LABELS.export], async (request, sender) => {
    if (typeof request.id !== 'string') return
    const reply: ExportFlushReady = { id: request.id, error: await flushForExport(needs) }
    await replyTo(sender, WINDOW_EVENTS.exportFlushReady, reply)
  })
}
