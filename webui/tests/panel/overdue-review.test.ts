// The overdue review: its pages and texts, when the gate lets it appear, and the dialog against the
// real `app` store (moving, keeping, skipping rows changed meanwhile, remembering the mode).

import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { computed, defineComponent, h, ref } from 'vue'
import OverdueReviewGate from '../../src/panel/overdue/OverdueReviewGate.vue'
import { REVIEW_GATE_DELAY_MS, createReviewGate } from '../../src/panel/overdue/review-gate'
import {
  moveSelectedDecisions,
  pagerText,
  reviewPage,
  reviewPageCount,
  reviewResultText,
  reviewRowsOf,
  selectAllText,
} from '../../src/panel/overdue/review-rows'
import { INTRO_SEEN_KEY } from '../../src/panel/guide/onboarding'
import { useOnboarding } from '../../src/panel/guide/use-onboarding'
import { useOverdueReview } from '../../src/panel/overdue/use-overdue-review'
import { overdueReviewShown } from '../../src/panel/reminders/center-state'
import { createToasts, type Toasts } from '../../src/panel/toasts'
import { confirmAction } from '../../src/shell/prompt'
import { todo as record } from '../model/actions/fixture'
import { TODAY, answer, on, pinia, readyPanel, resetPanel, todo } from './panel-fixture'

const YESTERDAY = '2025-03-09'

describe('review rows and texts', () => {
  it('120 overdue to-dos make three pages of 50 and the select-all box names all pages', () => {
    const rows = reviewRowsOf(Array.from({ length: 120 }, (_, i) => record({ id: `t${i}`, dueDate: on(YESTERDAY) })))
    const pages = reviewPageCount(rows.length)
    expect(pages).toBe(3)
    expect([0, 1, 2, 7].map((page) => reviewPage(rows, page).map((row) => row.id)[0])).toEqual(['t0', 't50', 't100', 't100'])
    expect(reviewPage(rows, 2)).toHaveLength(20)
    expect(selectAllText(118, 120, pages)).toBe('全选所有页的可延续任务（118/120）')
    expect(selectAllText(1, 1, reviewPageCount(1))).toBe('全选可延续任务（1/1）')
    expect(pagerText(2, 3, 120)).toBe('2 / 3 页 · 共 120 项')
  })

  it('a row keeps the schedule it had, reads it, and is movable unless it repeats', () => {
    const [plain, timed, series] = reviewRowsOf([
      record({ id: 'a', title: '写报告', dueDate: on('2025-03-07'), dueEndDate: on('2025-03-08') }),
      record({ id: 'b', dueDate: '2025-03-08T09:30:00', scheduleHasTime: true }),
      record({ id: 'c', dueDate: on(YESTERDAY), repeatSeriesId: 's' }),
    ])
    expect(plain).toMatchObject({ title: '写报告', key: `${on('2025-03-07')}|${on('2025-03-08')}`, date: '3月7日—3月8日', movable: true })
    expect(timed).toMatchObject({ date: '2025.03.08 9:30', movable: true })
    expect(series).toMatchObject({ date: '3月9日', movable: false })
    // A repeating row stays even when it is somehow among the selected.
    expect(moveSelectedDecisions([plain!, timed!, series!], new Set(['a', 'c']))).toEqual([
      { id: 'a', scheduleKey: plain!.key, moveToToday: true },
      { id: 'b', scheduleKey: timed!.key, moveToToday: false },
      { id: 'c', scheduleKey: series!.key, moveToToday: false },
    ])
  })

  it.each([
    [{ moved: 2, retained: 1, skipped: 0 }, '已延续 2 项，1 项保留原日期'],
    [{ moved: 0, retained: 0, skipped: 3 }, '已延续 0 项，0 项保留原日期；3 项已变化，未处理'],
  ])('the result %o reads "%s"', (outcome, text) => {
    expect(reviewResultText(outcome)).toBe(text)
  })
})

describe('the gate', () => {
  beforeEach(() => vi.useFakeTimers())
  afterEach(() => vi.useRealTimers())

  function gate(initial: { wanted?: boolean; free?: boolean; requested?: boolean } = {}) {
    const state = { wanted: true, free: true, requested: false, ...initial }
    const opened: boolean[] = []
    const control = createReviewGate({
      wanted: () => state.wanted,
      free: () => state.free,
      requested: () => state.requested,
      open: (pendingOnly) => opened.push(pendingOnly),
    })
    return { state, opened, control }
  }

  it('opens 600 ms after the question is wanted and free, once, with the pending rows unless asked for', () => {
    const { state, opened, control } = gate()
    control.check()
    control.check()
    vi.advanceTimersByTime(REVIEW_GATE_DELAY_MS - 1)
    expect(opened).toEqual([])
    vi.advanceTimersByTime(1)
    expect(opened).toEqual([true])
    control.check()
    vi.advanceTimersByTime(5000)
    expect(opened).toEqual([true])
    state.requested = true
    control.closed()
    vi.advanceTimersByTime(REVIEW_GATE_DELAY_MS)
    expect(opened).toEqual([true, false])
  })

  it('a blocker that comes back during the wait starts the wait again after it goes', () => {
    const { state, opened, control } = gate()
    control.check()
    vi.advanceTimersByTime(400)
    state.free = false
    control.check()
    vi.advanceTimersByTime(1000)
    expect(opened).toEqual([])
    state.free = true
    control.check()
    vi.advanceTimersByTime(REVIEW_GATE_DELAY_MS - 1)
    expect(opened).toEqual([])
    vi.advanceTimersByTime(1)
    expect(opened).toHaveLength(1)
  })

  it('a condition lost without a new check is still caught when the wait ends', () => {
    const { state, opened, control } = gate()
    control.check()
    state.wanted = false
    vi.advanceTimersByTime(REVIEW_GATE_DELAY_MS)
    expect(opened).toEqual([])
  })
})

// --- the review in the window, against the store -------------------------------------------------

let wrapper: VueWrapper | null = null
let toasts: Toasts

afterEach(() => {
  toasts?.dispose()
  wrapper?.unmount()
  wrapper = null
  localStorage.clear()
  resetPanel()
})

/** The main window's part of the review, with the window's toasts. */
const Host = defineComponent({
  setup() {
    toasts = createToasts(() => true)
    const onboarding = useOnboarding()
    const onboardingPending = computed(() => onboarding.steps.value.length > 0)
    const review = useOverdueReview({ collapsed: ref(false), editorOpen: ref(false), toasts, onboardingPending })
    return () =>
      h(OverdueReviewGate, {
        canShow: review.canShow.value,
        blocked: review.blocked.value,
        onVisibility: review.visibility,
        onResolved: review.resolved,
      })
  },
})

const toastShown = () => (toasts.toast.value ? { title: toasts.toast.value.title, message: toasts.toast.value.message } : null)

async function window_(todos: Record<string, unknown>[], settings: Record<string, unknown> = {}, introSeen = true) {
  if (introSeen) localStorage.setItem(INTRO_SEEN_KEY, '1')
  const fixture = await readyPanel({ todos, settings: { overdueTodoMode: 'ask', onboardingCompleted: true, ...settings } })
  wrapper = mount(Host, { global: { plugins: [pinia()] }, attachTo: document.body })
  await flushPromises()
  return { fixture, view: wrapper }
}

/** Lets the page follow what changed, then lets time pass. */
async function wait(ms: number): Promise<void> {
  await flushPromises()
  vi.advanceTimersByTime(ms)
  await flushPromises()
}

const dialog = () => document.querySelector<HTMLElement>('.historical-review')
const button = (text: string) => [...document.querySelectorAll<HTMLButtonElement>('.historical-review button')].find((b) => b.textContent?.trim() === text)!

describe('the review in the window', () => {
  it('asks once a day: moves the ticked to-do to today, keeps the repeating one, and tells the result', async () => {
    const { fixture } = await window_([
      todo('late', { title: '交房租', dueDate: on(YESTERDAY) }),
      todo('series', { title: '晨跑', dueDate: on(YESTERDAY), repeatSeriesId: 's1', repeatRule: 'daily' }),
    ])
    await wait(REVIEW_GATE_DELAY_MS - 1)
    expect(dialog()).toBeNull()
    await wait(1)
    expect(dialog()?.textContent).toContain('前面的任务还没完成，要安排到今天吗？')
    // Asked once today: the day is stored as soon as the question shows.
    expect(fixture.app.snapshot.settings.overdueReviewDay).toBe(TODAY)
    expect(dialog()!.querySelector('.historical-review-all')!.textContent).toContain('全选可延续任务（1/1）')
    const series = dialog()!.querySelector('[data-review-row="series"]')!
    expect(series.querySelector('input')!.disabled).toBe(true)
    expect(series.textContent).toContain('重复系列：保留原期次，需补做请单独安排')
    expect(dialog()!.querySelector('[data-review-row="late"]')!.textContent).toContain('原安排：3月9日')

    button('延续所选，其余保留').click()
    await flushPromises()
    expect(dialog()).toBeNull()
    const moved = fixture.app.snapshot.todos.find((t) => t.id === 'late')!
    expect(moved.dueDate).toBe(on(TODAY))
    expect(toastShown()).toEqual({ title: '逾期任务已处理', message: '已延续 1 项，1 项保留原日期' })
    await wait(10_000)
    expect(dialog()).toBeNull()
  })

  it('a to-do rescheduled after the dialog opened is skipped, not moved, and the remembered mode is stored', async () => {
    const { fixture } = await window_([todo('a', { dueDate: on(YESTERDAY) }), todo('b', { dueDate: on('2025-03-08') })])
    await wait(REVIEW_GATE_DELAY_MS)
    fixture.app.scheduleTodos(['b'], on('2025-03-07'), null, false)
    const remember = [...dialog()!.querySelectorAll('label')].find((l) => l.textContent?.includes('记住以后如何处理'))!
    remember.querySelector('input')!.click()
    await flushPromises()
    const select = dialog()!.querySelector<HTMLSelectElement>('select[name="overdue-mode"]')!
    expect([...select.options].map((o) => `${o.value}:${o.text}`)).toEqual(['keep:在今天列表不显示', 'show:在今天列表显示', 'ask:每天询问是否延续'])
    expect(select.value).toBe('keep')
    button('延续所选，其余保留').click()
    await flushPromises()
    expect(toastShown()!.message).toBe('已延续 1 项，0 项保留原日期；1 项已变化，未处理')
    expect(fixture.app.snapshot.todos.find((t) => t.id === 'b')!.dueDate).toBe(on('2025-03-07'))
    expect(fixture.app.snapshot.settings.overdueTodoMode).toBe('keep')
  })

  it('"全部留在原日期" keeps every row without asking again; unticking all disables moving', async () => {
    const { fixture } = await window_([todo('a', { dueDate: on(YESTERDAY) })])
    await wait(REVIEW_GATE_DELAY_MS)
    dialog()!.querySelector<HTMLInputElement>('.historical-review-toolbar input')!.click()
    await flushPromises()
    expect(button('延续所选，其余保留').disabled).toBe(true)
    button('全部留在原日期').click()
    await flushPromises()
    expect(fixture.app.snapshot.todos[0]!.dueDate).toBe(on(YESTERDAY))
    expect(fixture.app.pendingHistoricalTodos).toHaveLength(0)
    expect(fixture.app.snapshot.settings.overdueTodoMode).toBe('ask')
    expect(toastShown()!.message).toBe('已延续 0 项，1 项保留原日期')
  })

  it('the window knows while it is shown; a reminder held back meanwhile takes the place of the result', async () => {
    await window_([todo('a', { dueDate: on(YESTERDAY) })])
    await wait(REVIEW_GATE_DELAY_MS)
    expect(overdueReviewShown.value).toBe(true)
    toasts.hold({ title: 'Pemblor提醒', message: '开会', todoId: 'x' })
    button('延续所选，其余保留').click()
    await flushPromises()
    expect(overdueReviewShown.value).toBe(false)
    expect(toastShown()).toBeNull()
    expect(toasts.held.value?.message).toBe('开会')
  })

  it('waits while the message centre or a question is open and comes 600 ms after it closes', async () => {
    const { fixture } = await window_([todo('a', { dueDate: on(YESTERDAY) })])
    fixture.app.reminderCenterOpen = true
    await wait(2000)
    expect(dialog()).toBeNull()
    const asked = confirmAction('继续吗？')
    fixture.app.reminderCenterOpen = false
    await wait(2000)
    expect(dialog()).toBeNull()
    answer(false)
    await asked
    await wait(REVIEW_GATE_DELAY_MS - 1)
    expect(dialog()).toBeNull()
    await wait(1)
    expect(dialog()).not.toBeNull()
  })

  it('waits for another dialog in the page to go', async () => {
    await window_([todo('a', { dueDate: on(YESTERDAY) })])
    const other = document.createElement('div')
    other.className = 'todo-list-dialog-backdrop'
    document.body.appendChild(other)
    await wait(2000)
    expect(dialog()).toBeNull()
    other.remove()
    await wait(REVIEW_GATE_DELAY_MS)
    expect(dialog()).not.toBeNull()
  })

  it.each([
    ['the onboarding is not finished', { onboardingCompleted: false }, true],
    ['its introduction was not seen', {}, false],
    ['the mode does not ask', { overdueTodoMode: 'show' }, true],
    ['today was asked already', { overdueReviewDay: TODAY }, true],
  ])('no question while %s', async (_name, settings, introSeen) => {
    await window_([todo('a', { dueDate: on(YESTERDAY) })], settings, introSeen)
    await wait(2000)
    expect(dialog()).toBeNull()
  })

  it('asked for, it lists every overdue to-do, clears the request, and closes with Escape', async () => {
    // Kept under its schedule earlier, so not pending: only an explicit request shows it.
    const { fixture } = await window_([todo('a', { dueDate: on(YESTERDAY) })], {
      overdueTodoMode: 'show',
      overdueRetainedSchedules: { a: `${on(YESTERDAY)}|` },
    })
    fixture.app.historicalReviewRequested = true
    await wait(REVIEW_GATE_DELAY_MS)
    expect(dialog()!.querySelector('[data-review-row="a"]')).not.toBeNull()
    expect(fixture.app.historicalReviewRequested).toBe(false)
    dialog()!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }))
    await flushPromises()
    expect(dialog()).toBeNull()
    expect(toastShown()).toBeNull()
    expect(fixture.app.snapshot.todos[0]!.dueDate).toBe(on(YESTERDAY))
  })

  it('asked for without overdue to-dos, it says so and offers nothing to submit', async () => {
    const { fixture } = await window_([])
    fixture.app.historicalReviewRequested = true
    await wait(REVIEW_GATE_DELAY_MS)
    expect(dialog()!.textContent).toContain('暂无逾期未完成待办。')
    expect(button('全部留在原日期').disabled).toBe(true)
    expect(button('延续所选，其余保留').disabled).toBe(true)
  })
})
