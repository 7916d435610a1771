import { mount } from '@vue/test-utils'
import { describe, expect, it } from 'vitest'
import MessageCountBadge from '../../src/shared/MessageCountBadge.vue'
import PriorityBadge from '../../src/shared/PriorityBadge.vue'
import TaskTitleText from '../../src/shared/TaskTitleText.vue'
import TodoSearchMirror from '../../src/shared/TodoSearchMirror.vue'
import { scheduleFits } from '../../src/shared/inline-schedule-fit'
import { fittingChipCount, hiddenTagsLabel } from '../../src/shared/tag-chip-fit'
import { placeColorPopup, quickSwatches, TAG_COLOR_PALETTE } from '../../src/shared/tag-palette'
import { splitTitleOperands } from '../../src/shared/title-operands'

describe('MessageCountBadge', () => {
  it.each([
    [250, '99', '250 条待处理消息'],
    [3.9, '3', '3 条待处理消息'],
    [99, '99', '99 条待处理消息'],
  ])('%d shows %s labelled %s', (count, shown, label) => {
    const badge = mount(MessageCountBadge, { props: { count, size: 14 } }).find('span')
    expect(badge.text()).toBe(shown)
    expect(badge.attributes('aria-label')).toBe(label)
    expect(badge.attributes('data-tooltip')).toBe(label)
    expect(badge.attributes('style')).toContain('--message-badge-size: 14px')
  })

  it.each([0, -4, 0.5, Number.NaN])('shows nothing for %d', (count) => {
    expect(mount(MessageCountBadge, { props: { count } }).find('span').exists()).toBe(false)
  })

  it('uses the description as label when given', () => {
    const badge = mount(MessageCountBadge, { props: { count: 2, description: '2 条提醒' } }).find('span')
    expect(badge.attributes('aria-label')).toBe('2 条提醒')
  })
})

describe('PriorityBadge', () => {
  it.each([
    [3, false, '高', '高优先级'],
    [1, false, '低', '低优先级'],
    [0, true, '无', '无优先级'],
    [7, true, '无', '无优先级'],
  ])('value %d (showNone %s) shows %s as %s', (value, showNone, short, name) => {
    const badge = mount(PriorityBadge, { props: { value, showNone } }).find('span')
    expect([badge.text(), badge.attributes('aria-label'), badge.attributes('data-tooltip')]).toEqual([short, name, name])
  })

  it('shows nothing for no priority unless asked', () => {
    expect(mount(PriorityBadge, { props: { value: 0 } }).find('span').exists()).toBe(false)
  })
})

describe('tag chips on one line', () => {
  it.each([
    ['all fit exactly', [40, 40, 40], 20, 124, 3],
    ['too narrow for the second chip: the first and the counter', [40, 40, 40], 20, 100, 1],
    ['room for two and the counter', [40, 40, 40], 20, 106, 2],
    ['not even the first beside the counter', [80, 40], 20, 90, 0],
    ['room not known yet shows all', [40, 40], 20, 0, 2],
  ])('%s', (_, widths, counter, room, shown) => {
    expect(fittingChipCount(widths, counter, room)).toBe(shown)
  })

  it('labels the counter', () => {
    expect(hiddenTagsLabel(2)).toBe('另有 2 个标签')
  })
})

describe('tag colour picker swatches', () => {
  it('shows the palette’s first six, the current colour sixth when it is not among them', () => {
    expect(quickSwatches('#5b8c5a')).toEqual(TAG_COLOR_PALETTE.slice(0, 6))
    expect(quickSwatches('#123456')).toEqual([...TAG_COLOR_PALETTE.slice(0, 5), '#123456'])
  })

  it.each([
    ['under the button', { left: 100, top: 100, bottom: 124 }, { left: 100, top: 130 }],
    ['above near the window bottom', { left: 100, top: 500, bottom: 524 }, { left: 100, top: 294 }],
    ['kept 8 px from the right edge', { left: 350, top: 100, bottom: 124 }, { left: 192, top: 130 }],
  ])('places the full palette %s', (_, button, expected) => {
    expect(placeColorPopup(button, { width: 200, height: 200 }, { width: 400, height: 600 })).toEqual(expected)
  })
})

describe('inline schedule fit', () => {
  const base = { inline: false, quadrantTitle: false, clock: false, columnGap: null }
  it.each([
    ['fits a short label in a wide row', { ...base, room: 300, width: 60 }, true],
    ['needs 6 px more when not inline yet', { ...base, room: 300, width: 192 }, false],
    ['keeps an inline label at the same room', { ...base, inline: true, room: 300, width: 192 }, true],
    ['needs 80 px beside the label', { ...base, inline: true, room: 110, width: 40 }, false],
    ['refuses without room', { ...base, room: 0, width: 0 }, false],
    ['a quadrant title row allows 80 %', { ...base, quadrantTitle: true, room: 200, width: 150 }, true],
    ['an ordinary row allows 65 %', { ...base, room: 200, width: 150 }, false],
    ['a clock label needs its width, 32 and the gap', { ...base, clock: true, room: 100, width: 60, columnGap: 4 }, true],
    ['a clock label that does not fit', { ...base, clock: true, room: 100, width: 61, columnGap: 4 }, false],
  ])('%s', (_, input, fits) => {
    expect(scheduleFits(input)).toBe(fits)
  })
})

describe('title operands', () => {
  it.each([
    ['12×30+5', ['12', '×30', '+5']],
    ['面积 20㎡*3', ['面积 20㎡', '*3']],
    ['a**2 = (b)', ['a', '**2 ', '= (b)']],
    ['2026-03-10 开会', ['2026-03-10 开会']],
    ['1e-5 误差', ['1e-5 误差']],
    ['A-B 方案', ['A-B 方案']],
    ['-3 度', ['-3 度']],
    ['50%-10', ['50%', '-10']],
  ])('%s', (title, pieces) => {
    expect(splitTitleOperands(title)).toEqual(pieces)
  })

  it('renders operands as text after a break opportunity', () => {
    const html = mount(TaskTitleText, { props: { text: '<b>1+2' } }).html()
    expect(html).toContain('&lt;b&gt;1<wbr><span class="task-title-operand">+2</span>')
  })
})

describe('TodoSearchMirror', () => {
  it('numbers case-insensitive matches from the start index and marks the active one', () => {
    const wrapper = mount(TodoSearchMirror, { props: { text: 'Plan plan PLAN', keyword: 'plan', startIndex: 4, activeIndex: 5 } })
    const marks = wrapper.findAll('mark')
    expect(marks.map((mark) => [mark.text(), mark.attributes('data-search-index'), mark.classes('active')])).toEqual([
      ['Plan', '4', false],
      ['plan', '5', true],
      ['PLAN', '6', false],
    ])
    expect(wrapper.text()).toBe('Plan plan PLAN')
  })
})
