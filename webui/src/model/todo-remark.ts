// The local remark document of a to-do or sub-task: the rich document that holds the remark text
// and the item's images. The list's image strip and the to-do editor both read and change it, so a
// document that does not exist yet is made in one way only: the record's notes first, then every
// listed image. Pure functions; unreadable input gives an empty result, never an exception.

import { RICH_NOTE_PREFIX, type RichNode } from './note-text'
import type { TitleReference } from './records'

/** An image stored for a to-do or sub-task, as the native side lists it. */
export interface TodoImage {
  id: string
  fileName: string
  mimeType: string
  byteSize: number
  width: number
  height: number
}

export interface RichElement extends RichNode {
  attrs?: Record<string, unknown>
  marks?: unknown[]
  content?: RichElement[]
}

export interface RichDocument {
  type: 'doc'
  content: RichElement[]
}

/** Largest image a to-do may hold, in bytes (10 MiB). */
export const TODO_IMAGE_MAX_BYTES = 10_485_760
const PASTED_IMAGE_TYPES: readonly string[] = ['image/png', 'image/jpeg', 'image/webp']
const MAX_IMAGE_SIDE = 12_000
const MAX_IMAGE_AREA = 24_000_000

/** Why a pasted image cannot go into a remark, or the empty text: its type, then its size, then its pixels. */
export function pastedImageRefusal(image: { mimeType: string; byteSize: number; width?: number; height?: number }): string {
  if (!PASTED_IMAGE_TYPES.includes(image.mimeType)) return '仅支持 PNG、JPEG 和 WebP 图片'
  if (!(image.byteSize >= 1 && image.byteSize <= TODO_IMAGE_MAX_BYTES)) return '单张图片不能超过 10 MB'
  const { width = 0, height = 0 } = image
  if (width > MAX_IMAGE_SIDE || height > MAX_IMAGE_SIDE || width * height > MAX_IMAGE_AREA) return '图片尺寸过大，请先缩小后再粘贴'
  return ''
}

/** Display width, in reading units, of an image placed into a remark without a size of its own. */
export const REMARK_IMAGE_WIDTH = 96

const IMAGE_ID = /^[0-9a-f]{32}$/i
const PENDING_PREFIX = 'pending-'
const BLOCKS_ENDING_LINE = new Set(['paragraph', 'heading', 'blockquote', 'listItem', 'taskItem'])
const MAX_DEPTH = 200

function isObject(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === 'object' && !Array.isArray(value)
}

function imageIdOf(node: RichElement): string {
  const id = node.attrs?.attachmentId
  return typeof id === 'string' ? id : ''
}

function isImage(node: RichElement): boolean {
  return node.type === 'noteImage'
}

function textParagraph(line: string): RichElement {
  return line === '' ? { type: 'paragraph' } : { type: 'paragraph', content: [{ type: 'text', text: line }] }
}

/** Copies a node tree, leaving out image nodes `drop` names; depth-limited against hostile input. */
function filterTree(node: RichElement, drop: (image: RichElement) => boolean, depth = 0): RichElement {
  if (depth > MAX_DEPTH || !Array.isArray(node.content)) return { ...node }
  const content = node.content
    .filter((child) => isObject(child) && !(isImage(child) && drop(child)))
    .map((child) => filterTree(child, drop, depth + 1))
  return { ...node, content }
}

function isPendingImage(node: RichElement): boolean {
  return imageIdOf(node).startsWith(PENDING_PREFIX)
}

/** A stored remark text as a document, or null when the text is not a rich document. */
export function parseRemarkDocument(text: unknown): RichDocument | null {
  if (typeof text !== 'string' || !text.startsWith(RICH_NOTE_PREFIX)) return null
  let parsed: unknown
  try {
    parsed = JSON.parse(text.slice(RICH_NOTE_PREFIX.length))
  } catch {
    return null
  }
  if (!isObject(parsed) || parsed.type !== 'doc' || !Array.isArray(parsed.content)) return null
  const cleaned = filterTree(parsed as RichElement, isPendingImage)
  const content = (cleaned.content ?? []).map((node) =>
    isImage(node) ? { type: 'paragraph', content: [node, { type: 'text', text: ' ' }] } : node,
  )
  return { type: 'doc', content: content.length > 0 ? content : [{ type: 'paragraph' }] }
}

/** The document of a remark text: a rich text as its document, plain text as one paragraph per line. */
export function remarkTextDocument(text: unknown): RichDocument {
  const rich = parseRemarkDocument(text)
  if (rich) return rich
  const plain = typeof text === 'string' ? text : ''
  return { type: 'doc', content: plain.split(/\r\n|\r|\n/).map(textParagraph) }
}

function imageNode(image: TodoImage): RichElement {
  return {
    type: 'noteImage',
    attrs: {
      attachmentId: image.id,
      fileName: image.fileName || '截图',
      mimeType: image.mimeType || 'image/png',
      alt: '便签截图',
      width: REMARK_IMAGE_WIDTH,
      naturalWidth: image.width > 0 ? image.width : null,
      naturalHeight: image.height > 0 ? image.height : null,
      error: '',
    },
  }
}

/**
 * The remark document of an item that has none stored yet: its notes, then all its images in one
 * paragraph. Every writer of a first document goes through here, so that no edit ever stores the
 * images without the notes they belong beside.
 */
export function initialRemarkDocument(notes: unknown, images: readonly TodoImage[]): RichDocument {
  return textThenImages(notes, images.map(imageNode))
}

function textThenImages(text: unknown, images: RichElement[]): RichDocument {
  const document = remarkTextDocument(text)
  const blank = document.content.length === 1 && !document.content[0]!.content?.length
  const content = blank ? [] : [...document.content]
  if (images.length > 0) content.push({ type: 'paragraph', content: images })
  return { type: 'doc', content: content.length > 0 ? content : [{ type: 'paragraph' }] }
}

/** The document with a newly stored image after everything else. */
export function withRemarkImage(document: RichDocument, image: TodoImage): RichDocument {
  return { type: 'doc', content: [...document.content, { type: 'paragraph', content: [imageNode(image)] }] }
}

function collectImageNodes(node: RichElement, nodes: RichElement[], depth: number): void {
  if (depth > MAX_DEPTH) return
  if (isImage(node)) {
    nodes.push(node)
    return
  }
  for (const child of node.content ?? []) if (isObject(child)) collectImageNodes(child, nodes, depth + 1)
}

/**
 * The document after its text was replaced by `text` from a plain field: the new text, then every
 * image the document held, in its order, in one paragraph. No image is lost by a plain edit.
 */
export function remarkWithText(document: RichDocument, text: string): RichDocument {
  const images: RichElement[] = []
  collectImageNodes(document, images, 0)
  return textThenImages(text, images)
}

function collectImageIds(node: RichElement, ids: string[], depth: number): void {
  if (depth > MAX_DEPTH) return
  if (isImage(node)) {
    const id = imageIdOf(node)
    if (IMAGE_ID.test(id) && !ids.includes(id)) ids.push(id)
    return
  }
  for (const child of node.content ?? []) if (isObject(child)) collectImageIds(child, ids, depth + 1)
}

/** The distinct valid image ids of the document, in document order. */
export function remarkImageIds(document: RichDocument): string[] {
  const ids: string[] = []
  collectImageIds(document, ids, 0)
  return ids
}

/** The images a strip shows: in the document's order and only those it holds; all of them without a document. */
export function stripImagesInOrder(document: RichDocument | null, images: readonly TodoImage[]): TodoImage[] {
  if (!document) return [...images]
  const byId = new Map(images.map((image) => [image.id, image]))
  return remarkImageIds(document).flatMap((id) => byId.get(id) ?? [])
}

/** The document without the image `id` (every node naming it). */
export function withoutRemarkImage(document: RichDocument, id: string): RichDocument {
  const filtered = filterTree(document, (image) => imageIdOf(image) === id)
  return { type: 'doc', content: filtered.content ?? [] }
}

function cleanForWriting(node: RichElement, depth: number): RichElement | null {
  if (isImage(node) && isPendingImage(node)) return null
  const copy: RichElement = { ...node }
  if (isImage(node) && node.attrs) {
    const { src: _src, status: _status, ...attrs } = node.attrs
    copy.attrs = attrs
  }
  if (Array.isArray(node.content) && depth <= MAX_DEPTH) {
    const content = node.content.flatMap((child) => (isObject(child) ? cleanForWriting(child, depth + 1) ?? [] : []))
    if (content.length > 0) copy.content = content
    else delete copy.content
  }
  return copy
}

/** The stored form of a document: the rich prefix and its JSON, without editor-only attributes. */
export function remarkDocumentText(document: RichDocument): string {
  const cleaned = cleanForWriting(document, 0)
  const written = cleaned?.content ? cleaned : { type: 'doc', content: [{ type: 'paragraph' }] }
  return RICH_NOTE_PREFIX + JSON.stringify(written)
}

function plainTextParts(node: RichElement, parts: string[], depth: number): void {
  if (depth > MAX_DEPTH) return
  switch (node.type) {
    case 'text':
      parts.push(typeof node.text === 'string' ? node.text : '')
      return
    case 'noteReference': {
      const label = node.attrs?.label
      parts.push(typeof label === 'string' ? label : '')
      return
    }
    case 'hardBreak':
      parts.push('\n')
      return
    case 'horizontalRule':
      parts.push('\n---\n')
      return
    case 'noteImage':
      return
  }
  for (const child of node.content ?? []) if (isObject(child)) plainTextParts(child, parts, depth + 1)
  if (typeof node.type === 'string' && BLOCKS_ENDING_LINE.has(node.type)) parts.push('\n')
}

/** The plain text of a remark: a rich remark's text without images, plain text as it is. */
export function remarkPlainText(notes: unknown): string {
  const document = parseRemarkDocument(notes)
  if (!document) return typeof notes === 'string' ? notes : ''
  const parts: string[] = []
  plainTextParts(document, parts, 0)
  return parts.join('').replace(/\n{3,}/g, '\n\n').trim()
}

/** What the list's notes preview shows: the plain text without object marks and blank lines. */
export function remarkPreviewText(notes: unknown): string {
  return remarkPlainText(notes)
    .replace(/\uFFFC/g, '')
    .split(/\r\n|\r|\n/)
    .filter((line) => line.trim() !== '')
    .join('\n')
    .trim()
}

const TEXT_BLOCKS = new Set(['paragraph', 'heading', 'codeBlock'])

function collectBlocks(node: RichElement, blocks: RichElement[], depth: number): void {
  if (depth > MAX_DEPTH) return
  if (typeof node.type === 'string' && TEXT_BLOCKS.has(node.type)) {
    blocks.push(node)
    return
  }
  for (const child of node.content ?? []) if (isObject(child)) collectBlocks(child, blocks, depth + 1)
}

function blockLine(block: RichElement, references: TitleReference[], start: number): string {
  let text = ''
  for (const node of block.content ?? []) {
    if (!isObject(node)) continue
    const element = node as RichElement
    if (element.type === 'text') text += typeof element.text === 'string' ? element.text : ''
    else if (element.type === 'hardBreak') text += '\n'
    else if (element.type === 'noteReference') {
      const attrs = element.attrs ?? {}
      const label = typeof attrs.label === 'string' ? attrs.label : ''
      if (label !== '' && typeof attrs.noteId === 'string' && attrs.noteId !== '') {
        references.push({
          noteId: attrs.noteId,
          ...(attrs.kind === 'todo' ? { kind: 'todo' as const } : {}),
          label,
          followTitle: attrs.followTitle === true,
          from: start + text.length,
          to: start + text.length + label.length,
        })
      }
      text += label
    }
  }
  return text
}

/**
 * The references of a remark document placed on the preview's text: the document's text is built
 * block by block and its blank lines dropped; the references are kept only when that text, trimmed,
 * is the preview's text, so that a preview never links the wrong words.
 */
export function previewReferences(document: RichDocument | null, previewText: string): TitleReference[] {
  if (!document || previewText === '') return []
  const blocks: RichElement[] = []
  collectBlocks(document, blocks, 0)
  const references: TitleReference[] = []
  let joined = ''
  blocks.forEach((block, index) => {
    if (index > 0) joined += '\n'
    joined += blockLine(block, references, joined.length)
  })
  // Blank lines are dropped; each kept line moves by what was dropped before it.
  const keptLines: string[] = []
  const lines: { start: number; end: number; delta: number }[] = []
  let original = 0
  let next = 0
  for (const line of joined.split('\n')) {
    if (line.trim() !== '') {
      lines.push({ start: original, end: original + line.length, delta: next - original })
      keptLines.push(line)
      next += line.length + 1
    }
    original += line.length + 1
  }
  const kept = keptLines.join('\n')
  if (kept.trim() !== previewText) return []
  const leading = kept.length - kept.trimStart().length
  return references.flatMap((reference) => {
    const line = lines.find((entry) => reference.from >= entry.start && reference.to <= entry.end)
    if (!line) return []
    return [{ ...reference, from: reference.from + line.delta - leading, to: reference.to + line.delta - leading }]
  })
}
