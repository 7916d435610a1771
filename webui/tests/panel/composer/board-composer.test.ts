// The composer in the board's slot against the real `app` store on the fake bridge. The recogniser
// is replaced by a table of sentences, so these tests show what the composer does with what is
// recognised: chips, the issue line, the title switches, submission, the calculator, the
// microphone and the paste review.

import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import type { RecognitionResult, RecognizedItem } from '../../../src/model/recognition'
import BoardComposer from '../../../src/panel/composer/BoardComposer.vue'
import { appPrompt } from '../../../src/shell/prompt'
import { answer, pinia, readyPanel, resetPanel, type PanelAccount } from '../panel-fixture'

const TOMORROW_3PM: RecognizedItem[] = [
  { id: 'schedule-0-6', kind: 'schedule', start: 0, end: 6, label: '安排 3月11日 15:00', confirm: false, startAt: '2025-03-11T15:00:00', endAt: null, timed: true, clockRange: null },
  { id: 'priority-9-11', kind: 'priority', start: 9, end: 11, label: '高优先级', confirm: false, value: 3 },
  { id: 'tag-12-15', kind: 'tag', start: 12, end: 15, label: '标签 工作', confirm: false, name: '工作' },
]
const SENTENCES: Record<string, RecognitionResult> = {
  '明天下午3点开会 !高 #工作': { items: TOMORROW_3PM, issues: [] },
  '周五交报告': {
    items: [{ id: 'schedule-0-2', kind: 'schedule', start: 0, end: 2, label: '安排 3月14日', confirm: true, startAt: '2025-03-14T00:00:00', endAt: null, timed: false, clockRange: null }],
    issues: [],
  },
  '明天': {
    items: [{ id: 'schedule-0-2', kind: 'schedule', start: 0, end: 2, label: '安排 3月11日', confirm: false, startAt: '2025-03-11T00:00:00', endAt: null, timed: false, clockRange: null }],
    issues: [],
  },
  '提前10分钟提醒 买票': { items: [], issues: ['提前提醒需要先确定安排时刻'] },
}

vi.mock('../../../src/model/recognition/recognize', () => ({
  recognizeTodoText: (text: string) => SENTENCES[text] ?? { items: [], issues: [] },
}))

let wrapper: VueWrapper | null = null

afterEach(() => {
  wrapper?.unmount()
  wrapper = null
  resetPanel()
})

async function composer(account: PanelAccount = {}) {
  const fixture = await readyPanel(account)
  wrapper = mount(BoardComposer, { props: { placeholder: '添加今日待办', disabled: false }, global: { plugins: [pinia()] }, attachTo: document.body })
  await flushPromises()
  const view = wrapper
  const field = () => view.get<HTMLTextAreaElement>('[data-composer-input]')
  return {
    fixture,
    view,
    field,
    async type(text: string) {
      field().element.focus()
      field().element.value = text
      field().element.setSelectionRange(text.length, text.length)
      await field().trigger('input')
      await flushPromises()
    },
    async enter(init: KeyboardEventInit = {}) {
      await field().trigger('keydown', { key: 'Enter', ...init })
      await flushPromises()
    },
    chips: () => view.findAll('[data-chip]').map((chip) => chip.text()),
    todo: (title: string) => fixture.app.snapshot.todos.find((entry) => entry.title === title),
    tagNames: (ids: string[]) => ids.map((id) => fixture.app.snapshot.tags.find((entry) => entry.id === id)?.name),
    sendLabel: () => view.get('.composer-send').attributes('aria-label'),
  }
}

describe('typing and Enter', () => {
  it('adopts what was recognised, creates the to-do with it and clears the input', async () => {
    const c = await composer()
    await c.type('明天下午3点开会 !高 #工作')
    expect(c.view.get('[data-recognition-preview]').attributes('aria-label')).toBe('待办识别建议')
    expect(c.chips()).toEqual(['安排 3月11日 15:00', '高优先级', '标签 工作'])
    expect(c.sendLabel()).toBe('应用识别结果并创建待办')
    await c.enter()
    const added = c.todo('开会')!
    expect(added).toMatchObject({ dueDate: '2025-03-11T15:00:00', scheduleHasTime: true, priority: 3 })
    expect(c.tagNames(added.tagIds)).toEqual(['工作'])
    expect(c.field().element.value).toBe('')
  })

  it.each([
    ['Shift+Enter', { shiftKey: true }],
    ['Alt+Enter', { altKey: true }],
    ['Enter while an input method composes', { isComposing: true }],
    ['the input method key code', { keyCode: 229 }],
    ['a held Enter', { repeat: true }],
  ])('%s creates nothing', async (_, init) => {
    const c = await composer()
    await c.type('买牛奶')
    await c.enter(init)
    expect(c.todo('买牛奶')).toBeUndefined()
  })

  it('a guess stays in the title until its chip is adopted', async () => {
    const c = await composer()
    await c.type('周五交报告')
    expect(c.chips()).toEqual(['安排 3月14日 · 待确认'])
    expect(c.sendLabel()).toBe('添加待办')
    await c.view.get('[data-chip]').trigger('click')
    expect(c.chips()).toEqual(['安排 3月14日'])
    await c.enter()
    expect(c.todo('交报告')).toMatchObject({ dueDate: '2025-03-14T00:00:00' })
  })

  it('a sentence that leaves no title is refused until the title is kept as typed', async () => {
    const c = await composer()
    await c.type('明天')
    await c.enter()
    expect(c.view.get('[data-recognition-issue]').text()).toBe('请补充待办内容，或开启保留标题原文')
    expect(c.fixture.app.snapshot.todos).toHaveLength(0)
    await c.view.get('[data-action="keep-original-title"]').setValue(true)
    await c.enter()
    expect(c.todo('明天')).toMatchObject({ dueDate: '2025-03-11T00:00:00' })
  })

  it('cancelled recognition creates the sentence as typed', async () => {
    const c = await composer()
    await c.type('明天下午3点开会 !高 #工作')
    const toggle = c.view.get('[data-action="toggle-recognition"]')
    await toggle.trigger('click')
    expect(toggle.text()).toBe('恢复识别')
    expect(c.sendLabel()).toBe('添加待办')
    await c.enter()
    expect(c.todo('明天下午3点开会 !高 #工作')).toMatchObject({ dueDate: '2025-03-10T00:00:00', priority: 0, tagIds: [] })
  })

  it('shows a recognition issue without blocking the to-do', async () => {
    const c = await composer()
    await c.type('提前10分钟提醒 买票')
    expect(c.view.get('[data-recognition-issue]').text()).toBe('提前提醒需要先确定安排时刻')
    await c.enter()
    expect(c.todo('提前10分钟提醒 买票')).toBeDefined()
  })

  it('Escape closes the preview and leaves the text', async () => {
    const c = await composer()
    await c.type('周五交报告')
    await c.field().trigger('keydown', { key: 'Escape' })
    expect(c.view.find('[data-recognition-preview]').exists()).toBe(false)
    expect(c.field().element.value).toBe('周五交报告')
  })
})

describe('the calculator', () => {
  it('offers the last line\'s result as a ghost that Tab takes', async () => {
    const c = await composer()
    await c.type('1+2*3')
    expect(c.view.get('[data-math-ghost]').text()).toBe('=7')
    expect(c.view.get('.math-input-live').text()).toBe('计算结果 7，按 Tab 补全；不补全则不保存结果。')
    await c.field().trigger('keydown', { key: 'Tab' })
    await flushPromises()
    expect(c.field().element.value).toBe('1+2*3=7')
    expect(c.view.find('[data-math-ghost]').exists()).toBe(false)
  })

  it('offers nothing with the caret inside the text', async () => {
    const c = await composer()
    await c.type('1+2*3')
    c.field().element.setSelectionRange(1, 1)
    await c.field().trigger('keyup')
    expect(c.view.find('[data-math-ghost]').exists()).toBe(false)
  })

  it('counts the characters once fewer than ten are left', async () => {
    const c = await composer()
    await c.type('字'.repeat(90))
    expect(c.view.find('[data-math-counter]').exists()).toBe(false)
    await c.type('字'.repeat(95))
    expect(c.view.get('[data-math-counter]').text()).toBe('95/100')
  })
})

describe('the microphone', () => {
  it('is offered for an empty input and shows why a recording cannot start', async () => {
    const c = await composer({ settings: { quickRecordingEnabled: true } })
    expect(c.sendLabel()).toBe('开始录音')
    await c.view.get('.composer-send').trigger('click')
    await flushPromises()
    expect(c.fixture.fake.calls.filter((call) => call.cmd === 'start_local_recording')).toEqual([{ cmd: 'start_local_recording', args: { phone: null } }])
    expect(appPrompt.value).toMatchObject({ title: '录音提示', message: 'Command start_local_recording not found' })
  })
})

describe('pasting a list', () => {
  async function paste(c: Awaited<ReturnType<typeof composer>>, text: string) {
    c.field().element.focus()
    const event = new Event('paste', { bubbles: true, cancelable: true }) as ClipboardEvent
    Object.defineProperty(event, 'clipboardData', { value: { getData: () => text } })
    c.field().element.dispatchEvent(event)
    await flushPromises()
    return event
  }

  it('reviews the entries and creates them with the first on top', async () => {
    const c = await composer()
    const event = await paste(c, '1. 买牛奶\n2. 明天下午3点开会 !高 #工作\n3. 取快递')
    expect(event.defaultPrevented).toBe(true)
    const dialog = c.view.get('[data-dialog="paste-review"]')
    expect(dialog.text()).toContain('识别到 3 条待办，请核对后创建。')
    expect(dialog.findAll('[data-paste-row]').map((row) => row.find('.paste-review-title').text())).toEqual(['买牛奶', '开会', '取快递'])
    await dialog.get('[data-action="create-pasted"]').trigger('click')
    expect(c.fixture.app.openTodos.map((todo) => todo.title)).toEqual(['买牛奶', '取快递'])
    expect(c.todo('开会')).toMatchObject({ priority: 3, dueDate: '2025-03-11T15:00:00' })
    expect(c.view.find('[data-dialog="paste-review"]').exists()).toBe(false)
  })

  it('an ordinary short paste goes into the input', async () => {
    const c = await composer()
    const event = await paste(c, '买牛奶')
    expect(event.defaultPrevented).toBe(false)
    expect(c.view.find('[data-dialog="paste-review"]').exists()).toBe(false)
  })

  it('refuses more than twenty entries', async () => {
    const c = await composer()
    await paste(c, Array.from({ length: 21 }, (_, index) => `${index + 1}. 事项${index + 1}`).join('\n'))
    expect(appPrompt.value).toMatchObject({ title: '无法粘贴待办', message: '一次最多识别 20 条待办，请分批粘贴。' })
    expect(c.fixture.app.snapshot.todos).toHaveLength(0)
  })

  it('creates nothing when the board changed under the review', async () => {
    const c = await composer()
    await paste(c, '- 买牛奶\n- 取快递')
    c.fixture.app.setBoardScope('unplanned')
    await flushPromises()
    await c.view.get('[data-action="create-pasted"]').trigger('click')
    expect(appPrompt.value).toMatchObject({ title: '待办未创建', message: '输入或当前列表已改变，请重新粘贴。' })
    expect(answer(true)).toBe('输入或当前列表已改变，请重新粘贴。')
    expect(c.fixture.app.snapshot.todos).toHaveLength(0)
  })
})
