// Which pasted images a report or a follow-up takes, and what the user is told about the others.

import { MAX_IMAGE_BYTES, MAX_IMAGES } from './form-texts'

const EXTENSIONS: Record<string, string> = { 'image/png': 'png', 'image/jpeg': 'jpg', 'image/webp': 'webp' }

export interface PastedImage {
  file: File
  name: string
}

export interface PasteOutcome {
  accepted: PastedImage[]
  /** The text for the first refused image, empty when all were taken. */
  refusal: string
}

/** Takes the image files in order while there is room; each refused one keeps its own reason. */
export function takePastedImages(files: File[], alreadyAttached: number): PasteOutcome {
  const accepted: PastedImage[] = []
  let refusal = ''
  const refuse = (text: string) => (refusal ||= text)
  for (const file of files) {
    const extension = EXTENSIONS[file.type]
    if (!extension) refuse('仅支持 PNG、JPG 和 WebP 图片')
    else if (file.size === 0) refuse('图片内容为空，请重新复制')
    else if (file.size > MAX_IMAGE_BYTES) refuse(`${file.name || '图片'} 超过 2 MB`)
    else if (alreadyAttached + accepted.length >= MAX_IMAGES) refuse('最多粘贴 3 张图片，请先移除不需要的图片')
    else accepted.push({ file, name: file.name || `截图.${extension}` })
  }
  return { accepted, refusal }
}

/** The image files a clipboard carries (other kinds too: the rules above refuse them with a reason). */
export function clipboardImageFiles(data: DataTransfer | null): File[] {
  if (!data) return []
  const files: File[] = []
  for (const item of Array.from(data.items ?? [])) {
    if (item.kind !== 'file' || !item.type.startsWith('image/')) continue
    const file = item.getAsFile()
    if (file) files.push(file)
  }
  return files
}

/** Puts `text` into the field at its selection, cut to the room left under `limit`. */
export function insertPastedText(value: string, start: number, end: number, text: string, limit: number): { value: string; caret: number } {
  const room = Math.max(0, limit - (value.length - (end - start)))
  const inserted = text.slice(0, room)
  return { value: value.slice(0, start) + inserted + value.slice(end), caret: start + inserted.length }
}

export interface ImagePaste {
  files: File[]
  text: string
}

/**
 * Reads a paste event: null for a paste without images (the field pastes as usual); otherwise the
 * browser's own paste is stopped and the images and plain text are answered, or nothing at all
 * while `busy` (a paste with images is then ignored entirely).
 */
export function readImagePaste(event: ClipboardEvent, busy: boolean): ImagePaste | null {
  const files = clipboardImageFiles(event.clipboardData)
  if (files.length === 0) return null
  event.preventDefault()
  if (busy) return { files: [], text: '' }
  return { files, text: event.clipboardData?.getData('text/plain') ?? '' }
}

/** Inserts the paste's text at the field's selection, within `limit`; answers the new value. */
export function insertIntoField(field: HTMLInputElement | HTMLTextAreaElement, text: string, limit: number): string {
  if (!text) return field.value
  const start = field.selectionStart ?? field.value.length
  const end = field.selectionEnd ?? start
  const next = insertPastedText(field.value, start, end, text, limit)
  field.value = next.value
  field.setSelectionRange(next.caret, next.caret)
  return next.value
}
