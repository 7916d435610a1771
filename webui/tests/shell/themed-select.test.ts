// The themed list that stands in for a native select's drop-down.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { closeThemedSelect, themedNativeSelect } from '../../src/shell/themed-select'
import { announcePopupOpen } from '../../src/shell/popups'

let stop: () => void
let select: HTMLSelectElement

beforeEach(() => {
  document.body.innerHTML = `
    <label for="size">字号</label>
    <select id="size">
      <option value="s">小</option>
      <option value="m" selected>中</option>
      <optgroup label="更多" disabled><option value="l">大</option></optgroup>
      <option value="xl">特大</option>
    </select>
    <select id="multi" multiple><option>a</option></select>
    <select id="attached" data-attached-select><option>a</option></select>
    <button id="elsewhere">x</button>`
  select = document.getElementById('size') as HTMLSelectElement
  stop = themedNativeSelect()
})

afterEach(() => {
  stop()
  document.body.innerHTML = ''
})

const menu = () => document.querySelector<HTMLElement>('.themed-native-menu')
const pressOn = (target: Element) => target.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true, button: 0 }))
const keyOn = (target: Element, key: string) => target.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }))

describe('themedNativeSelect', () => {
  it('opens a labelled list of the options instead of the native one', () => {
    pressOn(select)
    const list = menu()!
    expect(list.classList.contains('popup')).toBe(true)
    expect(list.getAttribute('role')).toBe('listbox')
    expect(list.getAttribute('aria-label')).toBe('字号')
    const options = Array.from(list.querySelectorAll('button'))
    expect(options.map((button) => [button.textContent, button.getAttribute('aria-selected'), button.disabled])).toEqual([
      ['小', 'false', false],
      ['中', 'true', false],
      ['大', 'false', true],
      ['特大', 'false', false],
    ])
    expect(document.activeElement).toBe(options[1])
    pressOn(select)
    expect(menu()).toBeNull()
  })

  it('leaves multiple and attached selects to themselves', () => {
    pressOn(document.getElementById('multi')!)
    pressOn(document.getElementById('attached')!)
    expect(menu()).toBeNull()
  })

  it('choosing sets the select and fires its input and change events', () => {
    const seen: string[] = []
    select.addEventListener('input', () => seen.push(`input:${select.value}`))
    select.addEventListener('change', () => seen.push(`change:${select.value}`))
    keyOn(select, 'ArrowDown')
    menu()!.querySelectorAll('button')[3]!.click()
    expect(seen).toEqual(['input:xl', 'change:xl'])
    expect(menu()).toBeNull()
    expect(document.activeElement).toBe(select)
  })

  it('moves between enabled options with wrapping, and Escape closes', () => {
    keyOn(select, 'Enter')
    const list = menu()!
    keyOn(list, 'ArrowDown')
    expect(document.activeElement?.textContent).toBe('特大') // the disabled option is skipped
    keyOn(list, 'ArrowDown')
    expect(document.activeElement?.textContent).toBe('小')
    keyOn(list, 'End')
    expect(document.activeElement?.textContent).toBe('特大')
    keyOn(list, 'Escape')
    expect(menu()).toBeNull()
    expect(document.activeElement).toBe(select)
  })

  it.each([
    ['a press elsewhere', () => document.getElementById('elsewhere')!.dispatchEvent(new Event('pointerdown', { bubbles: true }))],
    ['another popup', () => announcePopupOpen('date-picker')],
    ['a window resize', () => window.dispatchEvent(new Event('resize'))],
    ['losing window focus', () => window.dispatchEvent(new Event('blur'))],
  ])('closes on %s', (_, happen) => {
    pressOn(select)
    expect(menu()).not.toBeNull()
    happen()
    expect(menu()).toBeNull()
  })

  it('follows changes of the options while open', async () => {
    pressOn(select)
    const option = document.createElement('option')
    option.textContent = '巨大'
    select.append(option)
    await vi.waitFor(() => expect(menu()!.querySelectorAll('button')).toHaveLength(5))
    closeThemedSelect()
  })
})
