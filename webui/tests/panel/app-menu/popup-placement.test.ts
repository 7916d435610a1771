// Where the theme pop-up opens relative to its button, the panel and the window.

import { describe, expect, it } from 'vitest'
import { placeThemePopup } from '../../../src/panel/app-menu/popup-placement'

const rect = (left: number, top: number, right: number, bottom: number) => ({ left, top, right, bottom })

describe('the theme pop-up placement', () => {
  it.each([
    ['below the button, right edge 8 px inside the panel', rect(400, 10, 428, 38), rect(60, 0, 480, 680), { width: 480, height: 680 }, { left: 136, top: 46, maxHeight: 626 }],
    ['kept 8 px inside a window narrower than the panel', rect(400, 10, 428, 38), rect(0, 0, 600, 680), { width: 420, height: 680 }, { left: 76, top: 46, maxHeight: 626 }],
    ['pushed right when the panel is narrower than the pop-up', rect(200, 10, 228, 38), rect(0, 0, 250, 680), { width: 250, height: 680 }, { left: 8, top: 46, maxHeight: 626 }],
    ['shorter in a low window', rect(400, 10, 428, 38), rect(0, 0, 480, 300), { width: 480, height: 300 }, { left: 136, top: 46, maxHeight: 246 }],
  ])('%s', (_case, button, panel, window, place) => {
    expect(placeThemePopup(button, panel, 336, window)).toEqual(place)
  })
})
