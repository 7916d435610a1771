// The remark field while the rich editor is missing: the plain text is edited, the stored document
// takes the new text with its images kept, saves run one after another, and a document that could
// not be read is never written.
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { parseRemarkDocument, remarkImageIds, remarkPlainText } from '../../src/model/todo-remark'
import TodoLocalImages from '../../src/todo-editor/fields/TodoLocalImages.vue'
import { installFakeBridge, removeFakeBridge, type FakeBridge } from '../fake-bridge'

const imageId = 'a'.repeat(32)
const storedDocument = `vm-rich-note-v1:${JSON.stringify({
  type: 'doc',
  content: [{ type: 'paragraph', content: [{ type: 'text', text: '旧' }] }, { type: 'paragraph', content: [{ type: 'noteImage', attrs: { attachmentId: imageId } }] }],
})}`

let bridge: FakeBridge
let wrapper: VueWrapper | null = null

beforeEach(() => {
  bridge = installFakeBridge()
  bridge.answer('list_todo_images', [])
  bridge.answer('load_todo_local_remark', null)
  bridge.answer('save_todo_local_remark', null)
  bridge.answer('plugin:event|emit', null)
})

afterEach(() => {
  wrapper?.unmount()
  wrapper = null
  removeFakeBridge()
  vi.unstubAllGlobals()
})

async function remark(props: Record<string, unknown> = {}) {
  wrapper = mount(TodoLocalImages, { props: { todoId: 'todo-1', stepId: 's1', text: '旧', ...props } })
  await flushPromises()
  return wrapper
}

async function type(w: VueWrapper, text: string) {
  await w.find('textarea').setValue(text)
  await flushPromises()
}

const saves = () => bridge.calls.filter((call) => call.cmd === 'save_todo_local_remark').map((call) => call.args)

describe('the plain remark field', () => {
  it('writes the new text into the stored document, keeps its image and tells the other windows', async () => {
    bridge.answer('load_todo_local_remark', storedDocument)
    const w = await remark()
    await type(w, '新的')
    expect(w.emitted('update:text')).toEqual([['新的']])
    expect(saves()).toHaveLength(1)
    expect(saves()[0]).toMatchObject({ todoId: 'todo-1', stepId: 's1' })
    const saved = parseRemarkDocument(saves()[0]!.content)!
    expect(remarkPlainText(saves()[0]!.content)).toBe('新的')
    expect(remarkImageIds(saved)).toEqual([imageId])
    expect(bridge.calls.find((call) => call.cmd === 'plugin:event|emit')!.args).toMatchObject({
      event: 'todo-local-remark-changed',
      payload: { todoId: 'todo-1', stepId: 's1' },
    })
  })

  it('makes the first document from the notes and the listed images', async () => {
    bridge.answer('list_todo_images', [{ id: imageId, fileName: 'p.png', mimeType: 'image/png', byteSize: 5, width: 10, height: 10 }])
    const w = await remark()
    await type(w, '第一版')
    expect(remarkPlainText(saves()[0]!.content)).toBe('第一版')
    expect(remarkImageIds(parseRemarkDocument(saves()[0]!.content)!)).toEqual([imageId])
  })

  it.each([
    ['an item with neither a document nor images', {}, () => {}],
    ['a draft', { draft: true }, () => {}],
    ['an unreadable document', {}, () => bridge.fail('load_todo_local_remark', '数据库忙')],
  ])('%s only changes the notes', async (_what, props, arrange) => {
    arrange()
    const w = await remark(props)
    await type(w, '新的')
    expect(w.emitted('update:text')).toEqual([['新的']])
    expect(saves()).toEqual([])
  })

  it('shows a failed read and falls back to the plain text', async () => {
    bridge.fail('load_todo_local_remark', '数据库忙')
    const w = await remark()
    expect(w.find('[role="alert"]').text()).toBe('本地备注读取失败：数据库忙')
    expect((w.find('textarea').element as HTMLTextAreaElement).value).toBe('旧')
  })

  it('keeps a failed save shown until a later one succeeds, and flush can throw it', async () => {
    bridge.answer('load_todo_local_remark', storedDocument)
    bridge.fail('save_todo_local_remark', '磁盘已满')
    const w = await remark()
    await type(w, '一')
    expect(w.find('[role="alert"]').text()).toBe('本地备注保存失败：磁盘已满')
    await expect((w.vm as unknown as { flush(throwError: boolean): Promise<void> }).flush(true)).rejects.toThrow('本地备注保存失败：磁盘已满')
    bridge.answer('save_todo_local_remark', null)
    await type(w, '二')
    expect(w.find('[role="alert"]').exists()).toBe(false)
    await expect((w.vm as unknown as { flush(throwError: boolean): Promise<void> }).flush(true)).resolves.toBeUndefined()
  })

  it('reads the document again when another window saved it', async () => {
    const w = await remark()
    const loads = () => bridge.calls.filter((call) => call.cmd === 'load_todo_local_remark').length
    bridge.emit('todo-local-remark-changed', { todoId: 'todo-1', stepId: 's1', source: 'elsewhere' })
    bridge.emit('todo-local-remark-changed', { todoId: 'todo-1', stepId: 'other', source: 'elsewhere' })
    await flushPromises()
    expect(loads()).toBe(2)
    expect(w.exists()).toBe(true)
  })
})

describe('pasting an image into the remark', () => {
  function paste(w: VueWrapper, file: File): Event {
    const event = new Event('paste', { bubbles: true, cancelable: true })
    Object.defineProperty(event, 'clipboardData', { value: { files: [file] } })
    w.find('textarea').element.dispatchEvent(event)
    return event
  }

  const picture = (type = 'image/png', size = 64) => new File([new Uint8Array(size)], 'shot.png', { type })

  function decodesAs(width: number, height: number) {
    vi.stubGlobal('createImageBitmap', async () => ({ width, height, close: () => {} }))
  }

  it.each([
    ['a 12001 px wide image', 'image/png', 12001, 10, '图片尺寸过大，请先缩小后再粘贴'],
    ['a GIF', 'image/gif', 10, 10, '仅支持 PNG、JPEG 和 WebP 图片'],
  ])('refuses %s before any upload starts', async (_what, type, width, height, refusal) => {
    decodesAs(width, height)
    const w = await remark()
    expect(paste(w, picture(type)).defaultPrevented).toBe(true)
    await flushPromises()
    expect(w.find('[role="alert"]').text()).toBe(refusal)
    expect(bridge.calls.some((call) => call.cmd === 'begin_note_attachment_upload')).toBe(false)
  })

  it('stores the image, adds it to the document after the text and shows it', async () => {
    decodesAs(800, 600)
    bridge.answer('begin_note_attachment_upload', 'u1')
    bridge.answer('append_note_attachment_upload', null)
    bridge.answer('finish_todo_image_upload', { id: imageId, fileName: 'shot.png', mimeType: 'image/png', byteSize: 64, width: 800, height: 600 })
    bridge.answer('read_todo_image_chunk', btoa(String.fromCharCode(...new Uint8Array(64))))
    const w = await remark()
    paste(w, picture())
    await (w.vm as unknown as { flush(): Promise<void> }).flush()
    await flushPromises()
    const finish = bridge.calls.find((call) => call.cmd === 'finish_todo_image_upload')!.args
    expect(finish).toMatchObject({ todoId: 'todo-1', stepId: 's1', width: 800, height: 600, mimeType: 'image/png' })
    const saved = saves().at(-1)!.content as string
    expect(remarkPlainText(saved)).toBe('旧')
    expect(remarkImageIds(parseRemarkDocument(saved)!)).toEqual([imageId])
    expect(w.find(`[data-image-id="${imageId}"]`).exists()).toBe(true)
  })

  it('leaves a pasted text to the field', async () => {
    const w = await remark()
    const event = new Event('paste', { bubbles: true, cancelable: true })
    Object.defineProperty(event, 'clipboardData', { value: { files: [] } })
    w.find('textarea').element.dispatchEvent(event)
    expect(event.defaultPrevented).toBe(false)
  })
})
