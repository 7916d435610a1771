import { mount } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { effectScope, nextTick } from 'vue'
import TitleReferenceMirror from '../../src/shared/TitleReferenceMirror.vue'
import { useTodayKey } from '../../src/shared/use-today-key'

afterEach(() => {
  vi.useRealTimers()
  document.body.innerHTML = ''
})

describe('TitleReferenceMirror', () => {
  const text = '看 @<b>周报</b> 再定'
  const links = [{ noteId: 'n_1', label: '@<b>周报</b>', followTitle: false, from: 2, to: 12 }]

  function field() {
    const input = document.createElement('input')
    input.value = text
    Object.defineProperty(input, 'clientWidth', { value: 200 })
    Object.defineProperty(input, 'clientHeight', { value: 24 })
    document.body.append(input)
    return input
  }

  it('draws the references as text chips over the focused field and marks the field', async () => {
    const input = field()
    const mirror = mount(TitleReferenceMirror, { props: { field: input, text, links }, attachTo: document.body })
    expect(mirror.find('.title-reference-mirror').exists()).toBe(false)
    input.focus()
    input.dispatchEvent(new FocusEvent('focus'))
    await nextTick()
    expect(mirror.find('.record-reference-chip').text()).toBe('@<b>周报</b>')
    expect(mirror.find('b').exists()).toBe(false)
    expect(input.classList.contains('has-title-reference-mirror')).toBe(true)

    input.dispatchEvent(new FocusEvent('blur'))
    await nextTick()
    await nextTick()
    expect(mirror.find('.title-reference-mirror').exists()).toBe(false)
    expect(input.classList.contains('has-title-reference-mirror')).toBe(false)
    mirror.unmount()
  })

  it('follows the live value while composing and drops a link the edit touched', async () => {
    const input = field()
    const mirror = mount(TitleReferenceMirror, { props: { field: input, text, links }, attachTo: document.body })
    input.focus()
    input.dispatchEvent(new FocusEvent('focus'))
    input.dispatchEvent(new Event('compositionstart'))
    input.value = `再${text}`
    input.dispatchEvent(new Event('input'))
    await nextTick()
    expect(mirror.find('.title-reference-mirror-content').text()).toBe(`再${text}`)
    expect(mirror.find('.record-reference-chip').text()).toBe('@<b>周报</b>')
    input.value = '看 @<b>周'
    input.dispatchEvent(new Event('input'))
    await nextTick()
    expect(mirror.find('.title-reference-mirror').exists()).toBe(false)
    mirror.unmount()
  })
})

describe('useTodayKey', () => {
  it('turns over at local midnight and on focus', () => {
    vi.useFakeTimers()
    vi.setSystemTime(new Date(2026, 2, 10, 23, 59, 59, 500))
    const scope = effectScope()
    const today = scope.run(() => useTodayKey())!
    expect(today.value).toBe('2026-03-10')
    vi.advanceTimersByTime(499)
    expect(today.value).toBe('2026-03-10')
    vi.advanceTimersByTime(1)
    expect(today.value).toBe('2026-03-11')
    vi.setSystemTime(new Date(2026, 2, 13, 8, 0, 0))
    window.dispatchEvent(new Event('focus'))
    expect(today.value).toBe('2026-03-13')
    scope.stop()
  })
})
