// The remark document of a to-do or sub-task: reading stored texts, the first document made from
// the notes and the images, the strip's image order, removing an image and writing the document.

import { describe, expect, it } from 'vitest'
import {
  initialRemarkDocument,
  parseRemarkDocument,
  pastedImageRefusal,
  previewReferences,
  remarkDocumentText,
  remarkImageIds,
  remarkPlainText,
  remarkPreviewText,
  remarkWithText,
  stripImagesInOrder,
  withoutRemarkImage,
  type RichDocument,
  type TodoImage,
} from '../../src/model/todo-remark'

const id = (n: number) => n.toString(16).padStart(32, '0')
const image = (n: number): TodoImage => ({ id: id(n), fileName: `p${n}.png`, mimeType: 'image/png', byteSize: 10, width: 800, height: 600 })
const imageNode = (n: number) => ({ type: 'noteImage', attrs: { attachmentId: id(n) } })
const stored = (document: unknown) => `vm-rich-note-v1:${JSON.stringify(document)}`

describe('reading a stored remark', () => {
  it.each([
    ['nothing stored', null],
    ['plain text', '买菜'],
    ['broken JSON', 'vm-rich-note-v1:{"type":"doc"'],
    ['no doc', stored({ type: 'paragraph', content: [] })],
  ])('%s is no document', (_what, text) => {
    expect(parseRemarkDocument(text)).toBeNull()
  })

  it('drops images still uploading and wraps a bare image into a paragraph', () => {
    const document = parseRemarkDocument(
      stored({ type: 'doc', content: [imageNode(1), { type: 'paragraph', content: [{ type: 'noteImage', attrs: { attachmentId: 'pending-x' } }] }] }),
    )!
    expect(document.content[0]).toEqual({ type: 'paragraph', content: [imageNode(1), { type: 'text', text: ' ' }] })
    expect(remarkImageIds(document)).toEqual([id(1)])
  })
})

describe('the first document of an item', () => {
  it('holds the notes first, one paragraph per line, then every image at width 96 in one paragraph', () => {
    const document = initialRemarkDocument('第一行\n\n第三行', [image(1), image(2)])
    expect(document.content.slice(0, 3)).toEqual([
      { type: 'paragraph', content: [{ type: 'text', text: '第一行' }] },
      { type: 'paragraph' },
      { type: 'paragraph', content: [{ type: 'text', text: '第三行' }] },
    ])
    const images = document.content[3]!.content!
    expect(images.map((node) => [node.type, node.attrs!.attachmentId, node.attrs!.width])).toEqual([
      ['noteImage', id(1), 96],
      ['noteImage', id(2), 96],
    ])
    expect(remarkPlainText(remarkDocumentText(document))).toBe('第一行\n\n第三行')
  })

  it.each([
    ['empty notes', '', [image(1)], 1],
    ['no images', '备注', [], 1],
    ['nothing at all', '', [], 1],
  ])('%s give %i block(s)', (_what, notes, images, blocks) => {
    expect(initialRemarkDocument(notes, images).content).toHaveLength(blocks)
  })

  it('takes a rich remark in the notes as its document', () => {
    const notes = stored({ type: 'doc', content: [{ type: 'heading', attrs: { level: 2 }, content: [{ type: 'text', text: '标题' }] }] })
    expect(initialRemarkDocument(notes, [image(1)]).content[0]!.type).toBe('heading')
  })
})

describe('a plain edit of a stored document', () => {
  it('takes the new text and keeps every image, wherever it stood, in its order', () => {
    const document: RichDocument = {
      type: 'doc',
      content: [
        { type: 'paragraph', content: [{ type: 'text', text: '旧' }, imageNode(2)] },
        { type: 'blockquote', content: [{ type: 'paragraph', content: [imageNode(1)] }] },
      ],
    }
    const edited = remarkWithText(document, '新的\n第二行')
    expect(remarkPlainText(remarkDocumentText(edited))).toBe('新的\n第二行')
    expect(remarkImageIds(edited)).toEqual([id(2), id(1)])
  })

  it('an emptied text leaves the images alone, and no images leave one empty paragraph', () => {
    expect(remarkWithText(initialRemarkDocument('', [image(3)]), '').content).toEqual([{ type: 'paragraph', content: [expect.objectContaining({ type: 'noteImage' })] }])
    expect(remarkWithText(initialRemarkDocument('旧', []), '').content).toEqual([{ type: 'paragraph' }])
  })
})

describe('deleting an image from the strip', () => {
  it('without a stored document keeps the notes and the other images', () => {
    // The first document is the one the editor would make; the deletion must not lose the notes.
    const before = initialRemarkDocument('记得带伞', [image(1), image(2), image(3)])
    const after = withoutRemarkImage(before, id(2))
    expect(remarkImageIds(after)).toEqual([id(1), id(3)])
    expect(remarkPlainText(remarkDocumentText(after))).toBe('记得带伞')
  })

  it('removes every node naming the image, at any depth', () => {
    const document: RichDocument = {
      type: 'doc',
      content: [
        { type: 'paragraph', content: [imageNode(1), { type: 'text', text: 'a' }] },
        { type: 'bulletList', content: [{ type: 'listItem', content: [{ type: 'paragraph', content: [imageNode(1), imageNode(2)] }] }] },
      ],
    }
    expect(remarkImageIds(withoutRemarkImage(document, id(1)))).toEqual([id(2)])
  })
})

describe('the strip order', () => {
  it('follows the document and leaves out images it does not hold; without a document all in list order', () => {
    const document: RichDocument = { type: 'doc', content: [{ type: 'paragraph', content: [imageNode(3), imageNode(1), imageNode(9)] }] }
    expect(stripImagesInOrder(document, [image(1), image(2), image(3)]).map((entry) => entry.id)).toEqual([id(3), id(1)])
    expect(stripImagesInOrder(null, [image(2), image(1)]).map((entry) => entry.id)).toEqual([id(2), id(1)])
  })
})

describe('writing a document', () => {
  it('leaves out editor-only attributes and uploads in progress, and never writes an empty document', () => {
    const document: RichDocument = {
      type: 'doc',
      content: [
        {
          type: 'paragraph',
          content: [
            { type: 'noteImage', attrs: { attachmentId: id(1), src: 'blob:x', status: 'ready', error: '' } },
            { type: 'noteImage', attrs: { attachmentId: 'pending-1' } },
          ],
        },
      ],
    }
    expect(remarkDocumentText(document)).toBe(stored({ type: 'doc', content: [{ type: 'paragraph', content: [{ type: 'noteImage', attrs: { attachmentId: id(1), error: '' } }] }] }))
    expect(remarkDocumentText({ type: 'doc', content: [] })).toBe(stored({ type: 'doc', content: [{ type: 'paragraph' }] }))
  })
})

describe('the notes preview', () => {
  it.each([
    ['plain text without blank lines', '  一\n\n\n二  \n', '一\n二'],
    ['object marks removed', '图\uFFFC片', '图片'],
    [
      'a rich remark as its text, references by label',
      stored({
        type: 'doc',
        content: [
          { type: 'paragraph', content: [{ type: 'text', text: '见' }, { type: 'noteReference', attrs: { label: '@周报' } }] },
          { type: 'paragraph', content: [imageNode(1)] },
          { type: 'paragraph', content: [{ type: 'text', text: '完' }] },
        ],
      }),
      '见@周报\n完',
    ],
  ])('%s', (_what, notes, preview) => {
    expect(remarkPreviewText(notes)).toBe(preview)
  })
})

describe('references of the notes preview', () => {
  const noteId = 'a'.repeat(32)
  const reference = (label: string) => ({ type: 'noteReference', attrs: { noteId, kind: null, label, followTitle: true } })
  const document: RichDocument = {
    type: 'doc',
    content: [
      { type: 'paragraph', content: [{ type: 'text', text: '开头' }] },
      { type: 'paragraph' },
      { type: 'paragraph', content: [{ type: 'text', text: '见 ' }, reference('@周报'), { type: 'text', text: ' 吧' }] },
    ],
  }

  it('are placed on the preview text after the blank lines are dropped', () => {
    const preview = remarkPreviewText(stored(document))
    expect(preview).toBe('开头\n见 @周报 吧')
    expect(previewReferences(document, preview)).toEqual([{ noteId, label: '@周报', followTitle: true, from: 5, to: 8 }])
    expect(preview.slice(5, 8)).toBe('@周报')
  })

  it('are dropped when the document no longer says what the preview says', () => {
    expect(previewReferences(document, '开头\n见 @周报 吧，改过了')).toEqual([])
    expect(previewReferences(null, '开头')).toEqual([])
  })
})

describe('an image pasted into a remark', () => {
  const png = { mimeType: 'image/png', byteSize: 2048, width: 800, height: 600 }
  it.each([
    ['a PNG', png, ''],
    ['a JPEG', { ...png, mimeType: 'image/jpeg' }, ''],
    ['a WebP of 12000 × 2000', { ...png, mimeType: 'image/webp', width: 12000, height: 2000 }, ''],
    ['a GIF', { ...png, mimeType: 'image/gif' }, '仅支持 PNG、JPEG 和 WebP 图片'],
    ['an empty file', { ...png, byteSize: 0 }, '单张图片不能超过 10 MB'],
    ['10 MiB', { ...png, byteSize: 10_485_760 }, ''],
    ['one byte over 10 MiB', { ...png, byteSize: 10_485_761 }, '单张图片不能超过 10 MB'],
    ['12001 px wide', { ...png, width: 12001, height: 10 }, '图片尺寸过大，请先缩小后再粘贴'],
    ['12001 px high', { ...png, width: 10, height: 12001 }, '图片尺寸过大，请先缩小后再粘贴'],
    ['4001 × 6000 px, over 24,000,000 px', { ...png, width: 4001, height: 6000 }, '图片尺寸过大，请先缩小后再粘贴'],
    ['a GIF over 10 MiB names the type first', { ...png, mimeType: 'image/gif', byteSize: 20_000_000 }, '仅支持 PNG、JPEG 和 WebP 图片'],
  ])('%s', (_what, image, refusal) => {
    expect(pastedImageRefusal(image)).toBe(refusal)
  })
})
