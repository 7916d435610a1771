// "新增便签": the suggested name, the limits, and creating a note of the chosen kind.

import { mount } from '@vue/test-utils'
import { getActivePinia } from 'pinia'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import NewNoteDialog from '../../src/panel/NewNoteDialog.vue'
import { removeFakeBridge } from '../fake-bridge'
import { createFixture, settle, type StoreFixture } from '../stores/app-store-fixture'

let fixture: StoreFixture

beforeEach(async () => {
  fixture = createFixture()
  await fixture.app.initialize()
})

afterEach(() => {
  removeFakeBridge()
  vi.useRealTimers()
})

function open() {
  return mount(NewNoteDialog, { global: { plugins: [getActivePinia()!] }, attachTo: document.body })
}

describe('the new-note dialog', () => {
  it('offers the suggested name, at most 20 characters, and a blank name cannot be created', async () => {
    const dialog = open()
    const input = dialog.get<HTMLInputElement>('input[name="note-name"]')
    expect(input.element.value).toBe(fixture.app.suggestNoteTitle())
    expect(input.attributes('maxlength')).toBe('20')
    await input.setValue('   ')
    expect(dialog.get('.new-note-create').attributes('disabled')).toBeDefined()
    dialog.unmount()
  })

  it('creates a timeline note with the name, opens it and closes', async () => {
    const dialog = open()
    await dialog.get('input[name="note-name"]').setValue('  读书笔记 ')
    await dialog.get('input[value="timeline"]').setValue(true)
    expect(dialog.get('.new-note-subtitle').text()).toBe('创建后按时间倒序记录，适合随手记')
    await dialog.get('form').trigger('submit')
    await settle()
    await settle()
    const note = fixture.app.snapshot.categories.find((category) => category.title === '读书笔记')
    expect(note).toBeDefined()
    expect(fixture.app.activeCategory?.id).toBe(note?.id)
    expect(dialog.emitted('close')).toHaveLength(1)
    dialog.unmount()
  })

  it.each([
    ['Escape', (dialog: ReturnType<typeof open>) => dialog.get('form').trigger('keydown', { key: 'Escape' })],
    ['the close button', (dialog: ReturnType<typeof open>) => dialog.get('.new-note-close').trigger('click')],
    ['a press on the backdrop', (dialog: ReturnType<typeof open>) => dialog.get('.new-note-backdrop').trigger('mousedown')],
  ])('closes on %s without creating anything', async (_case, close) => {
    const before = fixture.app.snapshot.categories.length
    const dialog = open()
    await close(dialog)
    expect(dialog.emitted('close')).toHaveLength(1)
    expect(fixture.app.snapshot.categories).toHaveLength(before)
    dialog.unmount()
  })
})
