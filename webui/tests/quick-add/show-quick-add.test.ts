// Opening quick add from the main window: one opening at a time.
import { afterEach, beforeEach, expect, it } from 'vitest'
import { showQuickAdd } from '../../src/bridge'
import { installFakeBridge, removeFakeBridge, type FakeBridge } from '../fake-bridge'

let fake: FakeBridge

beforeEach(() => {
  fake = installFakeBridge()
})

afterEach(() => removeFakeBridge())

it('shares a running opening, and a later one asks anew', async () => {
  let answer: (value: null) => void = () => {}
  fake.answer('show_quick_add', () => new Promise((resolve) => (answer = resolve)))
  const first = showQuickAdd()
  const second = showQuickAdd()
  expect(second).toBe(first)
  answer(null)
  await Promise.all([first, second])
  fake.answer('show_quick_add', null)
  await showQuickAdd()
  expect(fake.calls.filter((call) => call.cmd === 'show_quick_add')).toHaveLength(2)
})
