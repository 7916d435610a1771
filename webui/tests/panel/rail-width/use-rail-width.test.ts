// The rail's composable: the width handle's attributes, and resizing through the page's docking
// controller when the rail brings no resize operation of its own.
import { afterEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, h } from 'vue'
import { mount } from '@vue/test-utils'
import { currentDockingController, type DockingController } from '../../../src/panel/docking'
import { useRailWidth } from '../../../src/panel/rail-width'
import type { RailWidthContext } from '../../../src/panel/rail-width'

function mounted(context: RailWidthContext) {
  let api!: ReturnType<typeof useRailWidth>
  mount(defineComponent({ setup: () => ((api = useRailWidth(context)), () => h('div')) }))
  return api
}

function context(settings: RailWidthContext['settings']): RailWidthContext {
  return {
    settings,
    rail: () => null,
    saveWindowSettings: () => {},
    settleRegion: () => {},
    warn: () => {},
    nextRender: () => Promise.resolve(),
  }
}

afterEach(() => {
  currentDockingController.value = null
})

describe('the rail width composable', () => {
  it('resizes through the docking controller once the shell has one', async () => {
    const api = mounted(context({ dockMode: 'rail', sideRailWidth: 70 }))
    const end = () => new KeyboardEvent('keydown', { key: 'End', cancelable: true })
    expect(await api.onHandleKeydown(end())).toBe(false) // no controller: not resizable

    const setSideRailWidth = vi.fn((_width: number | null) => Promise.resolve())
    currentDockingController.value = { setSideRailWidth } as unknown as DockingController
    expect(await api.onHandleKeydown(end())).toBe(true)
    expect(setSideRailWidth).toHaveBeenCalledWith(144)
  })

  it('labels the width handle as a separator with its range and value', () => {
    const api = mounted(context({ dockMode: 'left-rail', sideRailWidthMode: 'content', sideRailContentWidth: 100,
      sideRailTabWidths: { todo: 72 } }))
    expect(api.handleAttributes()).toMatchObject({
      class: 'rail-width-handle',
      role: 'separator',
      'aria-label': '调整侧边页签宽度',
      'aria-valuemin': 48,
      'aria-valuemax': 100,
      'aria-valuenow': 72,
    })
    expect(api.elementAttributes('todo')).toEqual({ 'data-rail-width-key': 'todo', 'data-rail-preview-hidden': undefined })
  })
})
