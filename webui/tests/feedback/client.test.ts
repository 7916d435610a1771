// The feedback client: the requests it hands the account client, and what it makes of the answers.
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { entry, pngBlob } from './entries'

type Options = { method?: string; body?: unknown; headers?: Record<string, string> }
const authenticatedAccountRequest = vi.fn<(path: string, options?: Options) => Promise<Record<string, unknown>>>()
const sendLoginDiagnostics = vi.fn<(report: Record<string, unknown>) => Promise<Record<string, unknown>>>()
vi.mock('../../src/account', () => ({
  authenticatedAccountRequest: (path: string, options?: Options) => authenticatedAccountRequest(path, options),
  sendLoginDiagnostics: (report: Record<string, unknown>) => sendLoginDiagnostics(report),
}))

const client = await import('../../src/feedback/client')

beforeEach(() => {
  authenticatedAccountRequest.mockReset().mockResolvedValue({})
  sendLoginDiagnostics.mockReset()
})

function lastCall() {
  const [path, options] = authenticatedAccountRequest.mock.calls.at(-1)!
  return { path, options: options ?? {} }
}

describe('submit', () => {
  it('sends a page report as a form: metadata first, then one attachment per image, keyed by its id', async () => {
    authenticatedAccountRequest.mockResolvedValue({ feedbackId: 'FB-9' })
    const report = entry('LOCAL-20261217080000-AB12', {
      contact: 'a@b.cn',
      diagnostics: { appVersion: '1.0.33', themeId: 'warm-order' },
      attachments: [
        { id: 'i1', name: '截图.png', type: 'image/png', size: 4, blob: pngBlob() },
        { id: 'i2', name: 'b.png', type: 'image/png', size: 4, bytes: new Uint8Array([1, 2]).buffer },
      ],
    })
    await expect(client.submit(report)).resolves.toEqual({ feedbackId: 'FB-9' })
    const { path, options } = lastCall()
    expect(path).toBe('/v1/feedback')
    expect(options.method).toBe('POST')
    expect(options.headers).toEqual({ 'Idempotency-Key': 'LOCAL-20261217080000-AB12' })
    const form = options.body as FormData
    expect([...form.keys()]).toEqual(['metadata', 'attachment', 'attachment'])
    expect(JSON.parse(form.get('metadata') as string)).toEqual({
      kind: 'problem',
      title: report.title,
      description: '描述',
      reproduction: '',
      expected: '',
      frequency: '',
      impact: '',
      contact: 'a@b.cn',
      diagnostics: { appVersion: '1.0.33', themeId: 'warm-order' },
      appVersion: '1.0.33',
    })
    const files = form.getAll('attachment') as File[]
    expect(files.map((file) => [file.name, file.size])).toEqual([
      ['截图.png', 4],
      ['b.png', 2],
    ])
  })

  it('sends a login report through the diagnostics path and requires its acceptance', async () => {
    const report = entry('0f6c-uuid', {
      contact: '',
      diagnostics: { title: '登录连接诊断' },
      loginDiagnostic: { installationId: 'inst-1', scene: 'register' },
    })
    sendLoginDiagnostics.mockResolvedValueOnce({ accepted: true, feedbackId: 'DIAG-1' })
    await expect(client.submit(report)).resolves.toEqual({ accepted: true, feedbackId: 'DIAG-1' })
    expect(sendLoginDiagnostics).toHaveBeenCalledWith({ id: '0f6c-uuid', installationId: 'inst-1', scene: 'register', diagnostics: { title: '登录连接诊断' } })

    for (const answer of [{ accepted: false, feedbackId: 'X' }, { accepted: true }, {}]) {
      sendLoginDiagnostics.mockResolvedValueOnce(answer)
      await expect(client.submit({ ...report, contact: 'a@b.cn' })).rejects.toThrow('诊断反馈未确认接收')
    }
    expect(sendLoginDiagnostics.mock.calls.at(-1)![0].contact).toBe('a@b.cn')
    expect(authenticatedAccountRequest).not.toHaveBeenCalled()
  })
})

describe('conversation requests', () => {
  it('lists the items, or none when the answer has no list', async () => {
    authenticatedAccountRequest.mockResolvedValueOnce({ items: [{ feedbackId: 'F1' }] }).mockResolvedValueOnce({ items: 'x' })
    expect(await client.listFeedback()).toEqual([{ feedbackId: 'F1' }])
    expect(await client.listFeedback()).toEqual([])
    expect(lastCall()).toEqual({ path: '/v1/feedback', options: { method: 'GET' } })
  })

  it('posts a follow-up as JSON without images and as a form with them, under its idempotency key', async () => {
    await client.postFeedbackMessage('F 1', '补充', 'key-1', [])
    expect(lastCall()).toEqual({
      path: '/v1/feedback/F%201/messages',
      options: { method: 'POST', headers: { 'Idempotency-Key': 'key-1' }, body: JSON.stringify({ content: '补充' }) },
    })
    await client.postFeedbackMessage('F1', '', 'key-2', [{ id: 'i', name: 'a.png', type: 'image/png', size: 4, blob: pngBlob() }])
    const form = lastCall().options.body as FormData
    expect([...form.keys()]).toEqual(['content', 'attachment'])
    expect(form.get('content')).toBe('')
  })

  it('sets a status and waits for events with the cursor encoded and the wait asked for', async () => {
    await client.setFeedbackStatus('F1', 'resolved')
    expect(lastCall()).toEqual({ path: '/v1/feedback/F1/status', options: { method: 'POST', body: '{"status":"resolved"}' } })
    authenticatedAccountRequest.mockResolvedValueOnce({ revision: 'r 2' })
    expect(await client.waitFeedbackEvents('r/1')).toBe('r 2')
    expect(lastCall().path).toBe('/v1/feedback/events?after=r%2F1&wait=25')
  })

  it('gives up a wait at once when cancelled', async () => {
    authenticatedAccountRequest.mockReturnValueOnce(new Promise(() => {}))
    const controller = new AbortController()
    const waiting = client.waitFeedbackEvents('', controller.signal)
    controller.abort()
    await expect(waiting).rejects.toThrow('aborted')
  })

  it('downloads at most two attachments at once, the others in order', async () => {
    const pending: { path: string; resolve: (value: Record<string, unknown>) => void }[] = []
    authenticatedAccountRequest.mockImplementation((path) => new Promise((resolve) => pending.push({ path, resolve })))
    const loads = ['a', 'b', 'c', 'd'].map((id) => client.loadFeedbackAttachment('F1', id))
    await Promise.resolve()
    expect(pending.map((p) => p.path)).toEqual(['/v1/feedback/F1/attachment/a', '/v1/feedback/F1/attachment/b'])
    pending[1].resolve({ src: 'data:image/png;base64,Yg==' })
    await vi.waitFor(() => expect(pending).toHaveLength(3))
    expect(pending[2].path).toBe('/v1/feedback/F1/attachment/c')
    pending[0].resolve({})
    pending[2].resolve({ src: 'data:image/png;base64,Yw==' })
    await vi.waitFor(() => expect(pending).toHaveLength(4))
    pending[3].resolve({ src: 'x' })
    expect(await Promise.all(loads)).toEqual(['', 'data:image/png;base64,Yg==', 'data:image/png;base64,Yw==', 'x'])
  })
})
