import { mount } from '@vue/test-utils'
import { describe, expect, it } from 'vitest'
import CalendarDayCell from '../../src/shared/CalendarDayCell.vue'

type CellProps = { dayKey: string } & Partial<Record<'outside' | 'today' | 'selected' | 'busy' | 'rangeStart' | 'rangeEnd' | 'inRange', boolean>>

function cell(props: CellProps) {
  return mount(CalendarDayCell, { props: { solar: Number(props.dayKey.slice(8)), ...props } })
}

describe('the calendar day cell', () => {
  it.each([
    // day, cell text, flag, state classes it carries
    ['2024-02-10', '春节', '休', ['festival', 'rest-day']],
    ['2024-04-07', '廿九', '班', ['work-day']],
    ['2024-09-14', '十二', '班', ['work-day']],
    ['2023-03-22', '闰二月', '', []],
    ['2024-05-04', '五四青年节', '休', ['festival', 'rest-day']],
    ['2050-01-03', '', '', []],
  ])('shows %s as "%s" with the flag "%s"', (dayKey, text, flag, states) => {
    const view = cell({ dayKey })
    expect(view.get('.calendar-day-solar').text()).toBe(String(Number(dayKey.slice(8))))
    expect(view.find('.calendar-day-text').exists() ? view.get('.calendar-day-text').text() : '').toBe(text)
    expect(view.find('.calendar-day-flag').exists() ? view.get('.calendar-day-flag').text() : '').toBe(flag)
    for (const state of ['festival', 'rest-day', 'work-day']) {
      expect(view.classes(state), state).toBe(states.includes(state))
    }
  })

  it('marks a cell text of more than four characters as long', () => {
    expect(cell({ dayKey: '2024-05-04' }).get('.calendar-day-text').classes()).toContain('long')
    expect(cell({ dayKey: '2024-09-03' }).get('.calendar-day-text').classes()).toContain('long')
    expect(cell({ dayKey: '2024-09-10' }).get('.calendar-day-text').classes()).not.toContain('long')
  })

  it('gives the day hint as tooltip and accessible label', () => {
    const view = cell({ dayKey: '2024-04-04' })
    expect(view.attributes('data-tooltip')).toBe('2024-04-04 农历二月廿六 清明节 放假')
    expect(view.attributes('aria-label')).toBe('2024-04-04 农历二月廿六 清明节 放假')
  })

  it('carries the grid states, a range end also as selected', () => {
    const view = cell({ dayKey: '2024-06-03', outside: true, today: true, busy: true, inRange: true })
    expect(view.classes()).toEqual(expect.arrayContaining(['outside', 'today', 'busy', 'in-range']))
    expect(view.classes()).not.toContain('selected')
    expect(cell({ dayKey: '2024-06-03', rangeStart: true }).classes()).toEqual(expect.arrayContaining(['range-start', 'selected']))
    expect(cell({ dayKey: '2024-06-03', rangeEnd: true }).classes()).toEqual(expect.arrayContaining(['range-end', 'selected']))
    expect(cell({ dayKey: '2024-06-03', selected: true }).classes()).not.toContain('range-start')
  })
})
