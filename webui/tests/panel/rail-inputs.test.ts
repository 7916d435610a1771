// What the shell hands the side rail: a folded panel expands before a context menu, a failed width
// change says so and lets the drag know, and "恢复…宽度" forgets the right width.
import { describe, expect, it, vi } from 'vitest'
import type { DockingController, DockingSettings } from '../../src/panel/docking'
import { railInputs, type RailInputsHost } from '../../src/panel/rail-inputs'

function host(settings: DockingSettings, options: { collapsed?: boolean; controller?: Partial<DockingController> | null } = {}) {
  let collapsed = options.collapsed ?? false
  const toasts: Array<[string, string]> = []
  const controller = options.controller === null ? null : ({ setSideRailWidth: vi.fn(async () => {}), ...options.controller } as unknown as DockingController)
  const h: RailInputsHost = {
    settings: () => settings,
    collapsed: () => collapsed,
    controller: () => controller,
    revealPanel: vi.fn(async () => {
      collapsed = false
    }),
    scheduleWindowSave: vi.fn(),
    settleRegion: vi.fn(),
    toast: (title, message) => void toasts.push([title, message]),
    moveRail: { moveTo: async () => {}, finish: async () => {} },
  }
  return { h, toasts, controller }
}

describe('the side rail inputs of the shell', () => {
  it('expands a folded panel before a context menu and cancels the menu when it stays folded', async () => {
    const folded = host({}, { collapsed: true })
    expect(await railInputs(folded.h).prepareContext('todo')).toBe(true)
    expect(folded.h.revealPanel).toHaveBeenCalledOnce()

    const stuck = host({}, { collapsed: true })
    stuck.h.revealPanel = vi.fn(async () => {})
    expect(await railInputs(stuck.h).prepareContext('note:a')).toBe(false)

    const open = host({})
    expect(await railInputs(open.h).prepareContext('todo')).toBe(true)
    expect(open.h.revealPanel).not.toHaveBeenCalled()
  })

  it('offers no width drag without a docking controller', () => {
    expect(railInputs(host({}, { controller: null }).h).resizeWidth).toBeUndefined()
  })

  it('reports a failed width change with its toast and rejects so the drag ends', async () => {
    const failing = host({}, { controller: { setSideRailWidth: vi.fn(async () => Promise.reject('面板正在切换，请稍后调整页签宽度')) } })
    await expect(railInputs(failing.h).resizeWidth!(90)).rejects.toBe('面板正在切换，请稍后调整页签宽度')
    expect(failing.toasts).toEqual([['未能调整页签宽度', '请重新拖动页签边缘']])
  })

  it.each([
    {
      what: 'content mode: the tab forgets its own width',
      settings: { sideRailWidthMode: 'content', sideRailTabWidths: { todo: 90, 'note:a': 70 } },
      key: 'todo' as const,
      widths: { 'note:a': 70 },
      saved: true,
      railWidth: false,
    },
    {
      what: 'content mode: a tab without its own width changes nothing',
      settings: { sideRailWidthMode: 'content', sideRailTabWidths: { 'note:a': 70 } },
      key: 'todo' as const,
      widths: { 'note:a': 70 },
      saved: false,
      railWidth: false,
    },
    {
      what: 'fixed mode: the rail returns to its default width',
      settings: { sideRailWidth: 100 },
      key: 'note:a' as const,
      widths: undefined,
      saved: false,
      railWidth: true,
    },
  ])('resets a width ($what)', async ({ settings, key, widths, saved, railWidth }) => {
    const { h, controller } = host(settings as DockingSettings)
    await railInputs(h).resetWidth(key)
    expect((settings as DockingSettings).sideRailTabWidths).toEqual(widths)
    expect(vi.mocked(h.scheduleWindowSave).mock.calls.length > 0).toBe(saved)
    if (railWidth) expect(controller!.setSideRailWidth).toHaveBeenCalledWith(null)
    else expect(controller!.setSideRailWidth).not.toHaveBeenCalled()
  })
})
