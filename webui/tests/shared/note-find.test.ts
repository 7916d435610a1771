// The find bar over rendered content: which text counts as a match, the counter and the keys, and
// how far a held drag may carry the bar.

import { enableAutoUnmount, mount } from '@vue/test-utils'
import { afterEach, describe, expect, it } from 'vitest'
import { findMatches } from '../../src/shared/find/find-matches'
import { clampOffset } from '../../src/shared/find/hold-drag'
import NoteFind from '../../src/shared/find/NoteFind.vue'

function fixture(html: string): HTMLElement {
  const host = document.createElement('div')
  host.innerHTML = html
  document.body.appendChild(host)
  return host
}

// Unmounting stops the bar's delayed re-searches, which would otherwise run after the page is gone.
enableAutoUnmount(afterEach)

afterEach(() => {
  document.body.innerHTML = ''
})

describe('finding text in blocks', () => {
  it.each([
    ['ignores case', '<p>Pemblor and PEMBLOR</p>', 'pemblor', ['Pemblor', 'PEMBLOR']],
    ['runs across the pieces of one block', '<p>快速<b>添</b>加待办</p>', '速添加', ['速添加']],
    ['never across two blocks', '<p>快速</p><p>添加</p>', '速添', []],
    ['counts a nested block once', '<ul><li>清单<p>清单</p></li></ul>', '清单', ['清单', '清单']],
    ['skips controls, images, figures and hidden parts', '<p>入口<button>入口</button><span hidden>入口</span></p><figure><p>入口</p></figure>', '入口', ['入口']],
    ['leaves text outside blocks alone', '<div>入口</div><h3>入口</h3>', '入口', ['入口']],
    ['finds repeats without overlapping', '<p>aaaa</p>', 'aa', ['aa', 'aa']],
    ['finds nothing for an empty query', '<p>text</p>', '', []],
  ])('%s', (_, html, query, expected) => {
    const host = fixture(html)
    expect(findMatches([host], query).map((range) => range.toString())).toEqual(expected)
  })

  it('searches a root inside another root only once', () => {
    const host = fixture('<section><p class="inner">重复</p></section>')
    expect(findMatches([host.querySelector('.inner')!, host], '重复')).toHaveLength(1)
  })
})

describe('the find bar', () => {
  function open(html: string) {
    const host = fixture(html)
    const bar = mount(NoteFind, {
      props: { host, roots: (root: HTMLElement) => [root], label: '说明内查找', placeholder: '查找使用说明…' },
      attachTo: host,
    })
    return { host, bar, input: bar.get<HTMLInputElement>('input') }
  }

  it('counts the matches and steps through them with Enter and Shift+Enter, wrapping around', async () => {
    const { bar, input } = open('<p>一二一</p><p>一</p>')
    expect(bar.get('.note-find-count').text()).toBe('0/0')
    await input.setValue('一')
    expect(bar.get('.note-find-count').text()).toBe('1/3')
    await input.trigger('keydown', { key: 'Enter' })
    await input.trigger('keydown', { key: 'Enter' })
    expect(bar.get('.note-find-count').text()).toBe('3/3')
    await input.trigger('keydown', { key: 'Enter' })
    expect(bar.get('.note-find-count').text()).toBe('1/3')
    await input.trigger('keydown', { key: 'Enter', shiftKey: true })
    expect(bar.get('.note-find-count').text()).toBe('3/3')
    expect(bar.get('[role="search"]').attributes('aria-label')).toBe('说明内查找')
    expect(input.attributes('placeholder')).toBe('查找使用说明…')
  })

  it('searches again when the content changes under it', async () => {
    const { host, bar, input } = open('<p>提醒</p>')
    await input.setValue('提醒')
    host.insertAdjacentHTML('beforeend', '<p>循环提醒</p>')
    await new Promise((resolve) => setTimeout(resolve, 50))
    expect(bar.get('.note-find-count').text()).toBe('1/2')
  })

  it('closes on Escape without letting the key reach the page', async () => {
    const { host, bar, input } = open('<p>x</p>')
    let reached = false
    host.addEventListener('keydown', () => (reached = true))
    await input.trigger('keydown', { key: 'Escape' })
    expect(bar.emitted('close')).toHaveLength(1)
    expect(reached).toBe(false)
  })
})

describe('dragging the bar', () => {
  const home = { left: 300, top: 40, right: 460, bottom: 76 }
  const panel = { left: 0, top: 0, right: 480, bottom: 680 }
  it.each([
    ['inside the panel', { x: -100, y: 200 }, { x: -100, y: 200 }],
    ['past the right edge', { x: 50, y: 0 }, { x: 20, y: 0 }],
    ['past the top and left', { x: -400, y: -100 }, { x: -300, y: -40 }],
    ['past the bottom', { x: 0, y: 700 }, { x: 0, y: 604 }],
  ])('stays inside the panel when moved %s', (_, wanted, expected) => {
    expect(clampOffset(wanted, home, panel)).toEqual(expected)
  })
})
