// The overlay flags of the panel and the rules of which close each other.
import { describe, expect, it } from 'vitest'
import { closeGlobalOverlays, createOverlayState, openGlobalOverlay } from '../../src/stores/app/overlay-flags'

describe('overlay flags', () => {
  it('opening tags closes the other global overlays and the menus, not the drawers', () => {
    const state = createOverlayState()
    Object.assign(state, {
      archiveOpen: true, trashOpen: true, searchOpen: true, reminderCenterOpen: true, tagManagerOpen: true,
      settingsOpen: true, noteNavigatorOpen: true, templateManagerOpen: true, appMenuOpen: true, addMenuOpen: true,
      openTodoMenuId: 't1',
    })
    openGlobalOverlay('tags', state)
    expect({ ...state }).toEqual({
      archiveOpen: true, trashOpen: true, searchOpen: true, reminderCenterOpen: false, tagManagerOpen: true,
      settingsOpen: false, noteNavigatorOpen: false, templateManagerOpen: false, appMenuOpen: false, addMenuOpen: false,
      openTodoMenuId: null,
    })
    closeGlobalOverlays(undefined, state)
    expect(state.tagManagerOpen).toBe(false)
  })
})
