// The panel's action dispatcher against the fake bridge: what each action opens, and the notices
// with a command's own refusal.

import { afterEach, describe, expect, it, vi } from 'vitest'
import { createPanelActions, type PanelAction } from '../../../src/panel/app-menu/panel-actions'
import { readyPanel, resetPanel } from '../panel-fixture'
import { settle } from '../../stores/app-store-fixture'

afterEach(resetPanel)

async function dispatcher() {
  const fixture = await readyPanel()
  const steps: string[] = []
  const notices: [string, string][] = []
  const actions = createPanelActions({
    store: fixture.app,
    expand: async () => void steps.push('expand'),
    notice: (title, message) => void notices.push([title, message]),
    openReminderCenter: () => void steps.push('reminders'),
    openSettings: async (page) => void steps.push(`settings:${page}`),
  })
  return { ...fixture, actions, steps, notices }
}

describe('the panel action dispatcher', () => {
  it.each([
    ['tags', ['expand'], 'tagManagerOpen'],
    ['usage-guide', ['expand'], 'usageGuideOpen'],
    ['templates', [], 'templateManagerOpen'],
    ['reminders', ['reminders'], null],
    ['docking', ['settings:layout'], null],
  ] as const)('%s: %o, then opens %s', async (action, steps, flag) => {
    const run = await dispatcher()
    await run.actions.dispatch(action)
    expect(run.steps).toEqual(steps)
    if (flag) expect(run.app[flag]).toBe(true)
    expect(run.notices).toEqual([])
  })

  it.each([
    ['calendar', 'show_calendar_window', '无法打开日历'],
    ['quick-add', 'show_quick_add', '无法打开快速添加'],
  ] as const)('%s shows the refusal of %s under "%s"', async (action, command, title) => {
    const run = await dispatcher()
    run.fake.answer('calendar_fixed_preference', false)
    await run.actions.dispatch(action)
    expect(run.notices).toEqual([[title, `Command ${command} not found`]])
  })

  it('locks the unlocked notes, and a refusal without text reads "请重试"', async () => {
    const run = await dispatcher()
    const applied = vi.spyOn(run.app, 'applyPrivacySnapshot')
    run.fake.answer('privacy_action', { privacy: { epoch: 2 } })
    await run.actions.dispatch('lock-notes')
    expect(run.fake.calls.find((call) => call.cmd === 'privacy_action')?.args).toEqual({ action: 'lock' })
    expect(applied).toHaveBeenCalledWith({ privacy: { epoch: 2 } })

    run.fake.fail('privacy_action', '')
    const locking = run.actions.dispatch('lock-notes')
    expect(run.actions.lockingNotes.value).toBe(true)
    await locking
    expect(run.actions.lockingNotes.value).toBe(false)
    expect(run.notices).toEqual([['锁定未完成', '请重试']])
  })

  it('switches to the to-do list and its unplanned scope', async () => {
    const run = await dispatcher()
    await run.actions.dispatch('unplanned')
    await settle()
    expect(run.app.boardScope).toBe('unplanned')
    expect(run.app.activeCategory?.id).toBe('list')
  })

  it.each([
    ['search', '检索和导出'],
    ['archive', '归档库'],
    ['trash', '回收站'],
  ] as [PanelAction, string][])('%s says its page is not there yet and opens nothing', async (action, title) => {
    const run = await dispatcher()
    await run.actions.dispatch(action)
    expect(run.notices).toEqual([[title, '该页面尚未提供']])
    expect([run.app.searchOpen, run.app.archiveOpen, run.app.trashOpen]).toEqual([false, false, false])
  })
})
