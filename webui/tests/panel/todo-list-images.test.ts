// The image strip of a to-do row against the fake bridge: the images in the remark's order, and
// deleting one, which must keep the notes when no remark document was stored yet.

import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, describe, expect, it } from 'vitest'
import TodoListImages from '../../src/panel/board/TodoListImages.vue'
import { remarkImageIds, remarkPlainText, parseRemarkDocument } from '../../src/model/todo-remark'
import { answer, pinia, readyPanel, resetPanel, todo } from './panel-fixture'

let wrapper: VueWrapper | null = null

afterEach(() => {
  wrapper?.unmount()
  wrapper = null
  resetPanel()
})

const id = (n: number) => n.toString(16).padStart(32, '0')
const image = (n: number) => ({ id: id(n), fileName: `p${n}.png`, mimeType: 'image/png', byteSize: 10, width: 800, height: 600 })

async function strip(options: { notes: string; stored: string | null; stepId?: string | null }) {
  const steps = [{ id: 's1', title: '子任务', notes: '子任务备注', isDone: false }]
  const fixture = await readyPanel({ todos: [todo('t', { notes: options.notes, steps })] })
  let stored = options.stored
  fixture.fake.answer('list_todo_images', () => [image(1), image(2), image(3)])
  fixture.fake.answer('load_todo_local_remark', () => stored)
  fixture.fake.answer('save_todo_local_remark', (args: Record<string, unknown>) => {
    stored = args.content as string
    return null
  })
  fixture.fake.hang('read_todo_image_chunk')
  wrapper = mount(TodoListImages, {
    global: { plugins: [pinia()] },
    props: { todo: fixture.app.snapshot.todos[0]!, stepId: options.stepId ?? null },
    attachTo: document.body,
  })
  await flushPromises()
  return { fixture, view: wrapper, stored: () => stored }
}

const tiles = (view: VueWrapper) => view.findAll('[data-image-id]').map((tile) => tile.attributes('data-image-id'))

async function deleteTile(view: VueWrapper, n: number, accept: boolean): Promise<string> {
  await view.get(`[data-image-id="${id(n)}"]`).trigger('click')
  await view.get('[data-action="delete-image"]').trigger('click')
  await flushPromises()
  const question = answer(accept)
  await flushPromises()
  return question
}

describe('the image strip', () => {
  it('shows the images in the order of the stored remark, only those it holds', async () => {
    const document = { type: 'doc', content: [{ type: 'paragraph', content: [3, 1].map((n) => ({ type: 'noteImage', attrs: { attachmentId: id(n) } })) }] }
    const { view } = await strip({ notes: '', stored: `vm-rich-note-v1:${JSON.stringify(document)}` })
    expect(tiles(view)).toEqual([id(3), id(1)])
    expect(view.get(`[data-image-id="${id(3)}"]`).attributes('aria-label')).toBe('选择第 1 张图片，共 2 张')
    expect(view.find('[aria-label="正在读取图片"]').exists()).toBe(true)
  })

  it.each([
    ['the to-do', null, '记得带伞\n第二行'],
    ['a sub-task', 's1', '子任务备注'],
  ])('deleting from %s without a stored remark keeps its notes and the other images', async (_what, stepId, notes) => {
    const { fixture, view, stored } = await strip({ notes: '记得带伞\n第二行', stored: null, stepId })
    expect(tiles(view)).toEqual([id(1), id(2), id(3)])
    expect(await deleteTile(view, 2, true)).toBe('此图片也会从待办详情中删除。')
    const saved = fixture.fake.calls.find((call) => call.cmd === 'save_todo_local_remark')!
    expect(saved.args).toMatchObject({ todoId: 't', ...(stepId ? { stepId } : {}) })
    const document = parseRemarkDocument(stored())!
    expect(remarkPlainText(stored())).toBe(notes)
    expect(remarkImageIds(document)).toEqual([id(1), id(3)])
    const broadcast = fixture.fake.calls.find((call) => call.cmd === 'plugin:event|emit' && call.args.event === 'todo-local-remark-changed')
    expect(broadcast?.args.payload).toEqual({ todoId: 't', stepId: stepId ?? null, source: 'list-image-delete' })
    expect(tiles(view)).toEqual([id(1), id(3)])
  })

  it('declining the question changes nothing', async () => {
    const { fixture, view } = await strip({ notes: '备注', stored: null })
    await deleteTile(view, 1, false)
    expect(fixture.fake.calls.some((call) => call.cmd === 'save_todo_local_remark')).toBe(false)
    expect(tiles(view)).toEqual([id(1), id(2), id(3)])
  })

  it('a failed save shows its reason', async () => {
    const { fixture, view } = await strip({ notes: '备注', stored: null })
    fixture.fake.fail('save_todo_local_remark', '磁盘已满')
    await deleteTile(view, 1, true)
    expect(view.get('[role="alert"]').text()).toBe('图片读取或保存失败：磁盘已满')
  })
})
