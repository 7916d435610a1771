// Wrappers of the commands that list and read the images of a to-do or sub-task and load and save
// its local remark document, plus the broadcast that tells the other windows a remark changed.
// Outside the shell an item has no images and no stored remark.

import { TODO_IMAGE_MAX_BYTES, type TodoImage } from '../model/todo-remark'
import { inShellOr, invoke, isInsideShell } from './native'
import { emitEvent } from './shell-operations'

export const TODO_IMAGE_CHUNK_BYTES = 196_608
export { TODO_IMAGE_MAX_BYTES }
export const IMAGE_SIZE_INVALID_MESSAGE = '图片大小异常'
export const IMAGE_DATA_INCOMPLETE_MESSAGE = '图片数据不完整'
export const TODO_REMARK_CHANGED_EVENT = 'todo-local-remark-changed'

export interface TodoRemarkChange {
  todoId: string
  stepId: string | null
  source: string
}

function itemArgs(todoId: string, stepId: string | null): Record<string, unknown> {
  return stepId ? { todoId, stepId } : { todoId }
}

export function listTodoImages(todoId: string, stepId: string | null): Promise<TodoImage[]> {
  return inShellOr(
    () => [],
    async () => {
      const listed = await invoke<unknown>('list_todo_images', itemArgs(todoId, stepId))
      return Array.isArray(listed) ? (listed as TodoImage[]) : []
    },
  )
}

function decodeBase64(text: string): Uint8Array<ArrayBuffer> {
  const binary = atob(text)
  const bytes = new Uint8Array(binary.length)
  for (let index = 0; index < binary.length; index += 1) bytes[index] = binary.charCodeAt(index)
  return bytes
}

/**
 * The whole image as a blob of its type, read slice by slice. `abandoned` is asked between slices,
 * so that work for a strip that left the screen stops early (the promise then rejects with null).
 */
export async function readTodoImage(image: TodoImage, abandoned: () => boolean = () => false): Promise<Blob> {
  if (!Number.isInteger(image.byteSize) || image.byteSize < 1 || image.byteSize > TODO_IMAGE_MAX_BYTES) {
    throw IMAGE_SIZE_INVALID_MESSAGE
  }
  const slices: Uint8Array<ArrayBuffer>[] = []
  for (let offset = 0; offset < image.byteSize; offset += TODO_IMAGE_CHUNK_BYTES) {
    if (abandoned()) throw null
    const length = Math.min(TODO_IMAGE_CHUNK_BYTES, image.byteSize - offset)
    const text = await invoke<string>('read_todo_image_chunk', { id: image.id, offset, length })
    const bytes = decodeBase64(typeof text === 'string' ? text : '')
    if (bytes.length !== length) throw IMAGE_DATA_INCOMPLETE_MESSAGE
    slices.push(bytes)
  }
  return new Blob(slices, { type: image.mimeType })
}

export function loadTodoLocalRemark(todoId: string, stepId: string | null): Promise<string | null> {
  return inShellOr(
    () => null,
    async () => {
      const text = await invoke<unknown>('load_todo_local_remark', itemArgs(todoId, stepId))
      return typeof text === 'string' ? text : null
    },
  )
}

function encodeBase64(bytes: Uint8Array): string {
  let binary = ''
  for (let index = 0; index < bytes.length; index += 0x8000) binary += String.fromCharCode(...bytes.subarray(index, index + 0x8000))
  return btoa(binary)
}

export interface TodoImageUpload {
  todoId: string
  stepId: string | null
  /** The empty text stores the image as "截图". */
  fileName: string
  mimeType: string
  width: number
  height: number
  bytes: Uint8Array
}

/**
 * Stores an image of a to-do or sub-task: the bytes go to a staging upload slice by slice, each
 * awaited, and the finish stores them. Any failure abandons the upload and rejects with its reason.
 */
export async function uploadTodoImage(upload: TodoImageUpload): Promise<TodoImage> {
  const expectedSize = upload.bytes.length
  const uploadId = await invoke<string>('begin_note_attachment_upload', { expectedSize })
  try {
    for (let offset = 0; offset < expectedSize; offset += TODO_IMAGE_CHUNK_BYTES) {
      const base64Data = encodeBase64(upload.bytes.subarray(offset, offset + TODO_IMAGE_CHUNK_BYTES))
      await invoke<null>('append_note_attachment_upload', { uploadId, offset, base64Data })
    }
    return await invoke<TodoImage>('finish_todo_image_upload', {
      uploadId,
      ...itemArgs(upload.todoId, upload.stepId),
      fileName: upload.fileName || '截图',
      mimeType: upload.mimeType,
      expectedSize,
      width: upload.width,
      height: upload.height,
    })
  } catch (reason) {
    await invoke<null>('abort_note_attachment_upload', { uploadId }).catch(() => null)
    throw reason
  }
}

/** Stores the document and tells every window about it. */
export async function saveTodoLocalRemark(change: TodoRemarkChange, content: string): Promise<void> {
  if (!isInsideShell()) return
  await invoke<null>('save_todo_local_remark', { ...itemArgs(change.todoId, change.stepId), content })
  await emitEvent(TODO_REMARK_CHANGED_EVENT, change)
}

/** Opens the image preview window on `id`, paging through `ids`. */
export async function showTodoImagePreview(id: string, ids: readonly string[]): Promise<void> {
  await invoke<null>('show_note_image_preview', { attachmentId: id, attachmentIds: [...ids] })
}
