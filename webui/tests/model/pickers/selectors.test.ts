// The tag selector's list and the date field's button text and pop-up position.
import { describe, expect, it } from 'vitest'
import { dateFieldText, datePopupPosition, tagEmptyText, tagOptionsHeight, visibleTags } from '../../../src/model/pickers'

describe('tag list', () => {
  const tags = [
    { id: 'b', name: 'Work', sortOrder: 2 },
    { id: 'a', name: '生活', sortOrder: 1 },
    { id: 'c', name: 'homework', sortOrder: 3 },
  ]

  it('orders by sort order and filters by the trimmed search, ignoring case', () => {
    expect(visibleTags(tags, '').map((t) => t.id)).toEqual(['a', 'b', 'c'])
    expect(visibleTags(tags, '  WORK ').map((t) => t.id)).toEqual(['b', 'c'])
    expect(visibleTags(tags, '生')).toEqual([tags[1]])
  })

  it.each([
    [0, false, false, 60],
    [5, false, false, 150],
    [5, true, false, 180],
    [20, true, false, 210],
    [1, false, true, 96],
    [3, false, true, 160],
    [9, false, true, 210],
  ])('%i tags (single %s, selection-only %s) take %i px', (count, single, selectionOnly, height) => {
    expect(tagOptionsHeight(count, single, selectionOnly)).toBe(height)
  })

  it('explains an empty list by the search, unless the caller gave a text', () => {
    expect(tagEmptyText('', ' x ')).toBe('没有匹配的标签，可添加新标签')
    expect(tagEmptyText('', ' ')).toBe('还没有标签，可在上方添加')
    expect(tagEmptyText('没有清单', 'x')).toBe('没有清单')
  })
})

describe('date field', () => {
  it.each([
    ['2025-05-04', false, '2025/05/04'],
    ['2025-05-04', true, '05/04'],
    ['', false, '选择日期'],
    ['', true, '日期'],
  ])('shows %j (responsive %s) as %s', (value, responsive, text) => {
    expect(dateFieldText(value, responsive)).toBe(text)
  })

  const popup = { width: 260, height: 300 }
  const viewport = { width: 800, height: 600 }
  it.each([
    ['below with room', { left: 100, top: 100, width: 120, height: 30 }, { left: 100, top: 136 }],
    ['above without room below', { left: 100, top: 400, width: 120, height: 30 }, { left: 100, top: 94 }],
    ['kept 8 px inside at the right edge', { left: 700, top: 100, width: 90, height: 30 }, { left: 532, top: 136 }],
    ['kept 8 px inside when neither side fits', { left: 4, top: 300, width: 90, height: 30 }, { left: 8, top: 292 }],
  ])('opens %s', (_what, button, position) => {
    expect(datePopupPosition(button, popup, viewport)).toEqual(position)
  })
})
