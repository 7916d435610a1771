// The progress dialog: where it stands, how "−"/"＋" step, which inputs it refuses, and how it
// applies, keeps the caller's error until an edit, and closes.
import { mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, describe, expect, it } from 'vitest'
import { nextTick } from 'vue'
import TodoProgressDialog from '../../src/shared/progress/TodoProgressDialog.vue'
import { progressDialogBox, steppedProgress } from '../../src/shared/progress/progress-dialog'

const rect = (left: number, top: number, right: number, bottom: number) => ({ left, top, right, bottom })

describe('the dialog box', () => {
  it.each([
    ['centred on a wide panel', rect(100, 0, 700, 800), { width: 1280, height: 800 }, { left: 230, top: 300, width: 340 }],
    ['a narrow panel takes its width less 28 px', rect(0, 0, 300, 800), { width: 1280, height: 800 }, { left: 14, top: 300, width: 272 }],
    ['a panel partly off screen stays 14 px inside', rect(1100, 0, 1500, 800), { width: 1280, height: 800 }, { left: 926, top: 300, width: 340 }],
    ['a small viewport', rect(0, 0, 1000, 150), { width: 200, height: 150 }, { left: 14, top: 14, width: 172 }],
  ])('%s', (_what, container, viewport, expected) => {
    expect(progressDialogBox(container, viewport, 200)).toEqual(expected)
  })
})

describe('stepping', () => {
  it.each([
    ['40', 40, 1, 41],
    ['100', 40, 1, 100],
    ['0', 40, -1, 0],
    ['abc', 40, -1, 39],
    [' 7 ', 0, 1, 8],
  ])('%j (value %i) by %i gives %i', (text, fallback, delta, expected) => {
    expect(steppedProgress(text, fallback, delta)).toBe(expected)
  })
})

describe('TodoProgressDialog', () => {
  let wrapper: VueWrapper | null = null
  afterEach(() => {
    wrapper?.unmount()
    wrapper = null
    document.body.innerHTML = ''
  })

  function dialog(props: Record<string, unknown> = {}) {
    wrapper = mount(TodoProgressDialog, { props: { value: 40, ...props }, attachTo: document.body })
    return wrapper
  }
  const card = () => document.querySelector<HTMLElement>('[data-dialog="todo-progress"]')!
  const input = () => card().querySelector<HTMLInputElement>('.todo-progress-input')!
  const type = async (text: string) => {
    input().value = text
    input().dispatchEvent(new Event('input'))
    await nextTick()
  }
  const applyButton = () => card().querySelector<HTMLButtonElement>('[data-progress-apply]')!

  it.each(['101', '-1', '4.5', '', 'abc'])('refuses %j with the range text and cannot apply it', async (text) => {
    const w = dialog()
    await type(text)
    expect(card().querySelector('[role="alert"]')!.textContent).toBe('请输入 0–100 之间的整数')
    expect(applyButton().disabled).toBe(true)
    input().dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }))
    expect(w.emitted('apply')).toBeUndefined()
  })

  it('starts from the value, applies a preset with Enter and a stepped value with "确定"', async () => {
    const w = dialog()
    expect(input().value).toBe('40')
    expect(card().textContent).toContain('设为 100% 时，将标记为已完成')
    card().querySelector<HTMLButtonElement>('[data-preset="75"]')!.click()
    await nextTick()
    input().dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }))
    card().querySelector<HTMLButtonElement>('[aria-label="增加 1%"]')!.click()
    await nextTick()
    applyButton().click()
    expect(w.emitted('apply')).toEqual([[75], [76]])
  })

  it('shows the caller\'s error until the value is edited', async () => {
    const w = dialog({ error: '待办不存在或已在回收站' })
    expect(card().querySelector('[role="alert"]')!.textContent).toBe('待办不存在或已在回收站')
    await type('50')
    expect(w.emitted('edit')).toHaveLength(1)
    await w.setProps({ error: null })
    expect(card().querySelector('[role="alert"]')).toBeNull()
  })

  it('closes on "取消", Escape and a press outside the card', async () => {
    const w = dialog()
    ;[...card().querySelectorAll('button')].find((button) => button.textContent === '取消')!.click()
    card().dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }))
    document.querySelector('.todo-progress-layer')!.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }))
    expect(w.emitted('close')).toHaveLength(3)
    expect(w.emitted('apply')).toBeUndefined()
  })
})
