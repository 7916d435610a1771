// Storing a to-do image: the slices and their offsets, the finish with the item and the image's
// facts, and the abandoned upload when any step fails.
import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { uploadTodoImage } from '../../src/bridge'
import { installFakeBridge, removeFakeBridge, type FakeBridge } from '../fake-bridge'

let fake: FakeBridge

beforeEach(() => {
  fake = installFakeBridge()
  fake.answer('begin_note_attachment_upload', 'u1')
  fake.answer('append_note_attachment_upload', null)
  fake.answer('abort_note_attachment_upload', null)
  fake.answer('finish_todo_image_upload', (args: Record<string, unknown>) => ({ id: 'img', fileName: args.fileName }))
})

afterEach(removeFakeBridge)

const upload = (size: number, fileName = 'a.png') =>
  uploadTodoImage({ todoId: 't1', stepId: null, fileName, mimeType: 'image/png', width: 4, height: 3, bytes: new Uint8Array(size).fill(7) })

describe('uploadTodoImage', () => {
  it('sends 196,608-byte slices in order, then finishes with the item and the image facts', async () => {
    const stored = await upload(196_608 * 2 + 5)
    const appends = fake.calls.filter((call) => call.cmd === 'append_note_attachment_upload').map((call) => call.args)
    expect(appends.map((args) => args.offset)).toEqual([0, 196_608, 393_216])
    expect(appends.map((args) => atob(String(args.base64Data)).length)).toEqual([196_608, 196_608, 5])
    expect(fake.calls[0]).toEqual({ cmd: 'begin_note_attachment_upload', args: { expectedSize: 393_221 } })
    expect(fake.calls.at(-1)).toEqual({
      cmd: 'finish_todo_image_upload',
      args: { uploadId: 'u1', todoId: 't1', fileName: 'a.png', mimeType: 'image/png', expectedSize: 393_221, width: 4, height: 3 },
    })
    expect(stored).toEqual({ id: 'img', fileName: 'a.png' })
  })

  it('calls an image without a name "截图"', async () => {
    await upload(3, '')
    expect(fake.calls.at(-1)!.args.fileName).toBe('截图')
  })

  it.each(['append_note_attachment_upload', 'finish_todo_image_upload'])('abandons the upload when %s fails and passes the reason on', async (failing) => {
    fake.fail(failing, '图片数据不完整或超过 10 MB')
    fake.fail('abort_note_attachment_upload', '清理失败')
    await expect(upload(10)).rejects.toBe('图片数据不完整或超过 10 MB')
    expect(fake.calls.at(-1)).toEqual({ cmd: 'abort_note_attachment_upload', args: { uploadId: 'u1' } })
  })
})
