// The onboarding card: who sees which steps, moving through them, and what finishing leaves behind.

import { mount } from '@vue/test-utils'
import { afterEach, describe, expect, it } from 'vitest'
import OnboardingGuide from '../../../src/panel/guide/OnboardingGuide.vue'
import { INTRO_SEEN_KEY, onboardingSteps, shownOnboardingSteps } from '../../../src/panel/guide/onboarding'
import { useOnboarding } from '../../../src/panel/guide/use-onboarding'
import { pinia, readyPanel, resetPanel } from '../panel-fixture'
import { settle } from '../../stores/app-store-fixture'

const steps = onboardingSteps('Ctrl+Shift+Enter')

afterEach(() => {
  resetPanel()
  window.localStorage.clear()
})

describe('which steps the card shows', () => {
  it.each([
    ['a new user', { completed: false, introSeen: false }, ['选择面板的贴边方式', '试试收起，再把面板打开', '随时查看使用说明', '想到就快速记下']],
    ['a new user on a machine that saw the intro', { completed: false, introSeen: true }, ['选择面板的贴边方式', '试试收起，再把面板打开', '随时查看使用说明', '想到就快速记下']],
    ['a user who finished before the guide existed', { completed: true, introSeen: false }, ['随时查看使用说明']],
    ['a user who finished and saw the intro', { completed: true, introSeen: true }, []],
  ])('%s', (_, facts, titles) => {
    expect(shownOnboardingSteps(facts, steps).map((step) => step.title)).toEqual(titles)
  })

  it('names the current quick-add keys', () => {
    expect(onboardingSteps('Ctrl+Alt+N')[3].body).toContain('Ctrl+Alt+N')
  })
})

describe('the card', () => {
  function open(shown = steps) {
    return mount(OnboardingGuide, { props: { steps: shown }, attachTo: document.body })
  }

  it('walks the steps with dots, "上一步" from the second on and "开始使用" on the last', async () => {
    const card = open()
    expect(card.get('.onboarding-welcome').text()).toBe('欢迎使用Pemblor')
    expect(card.get('.onboarding-dots').attributes('aria-label')).toBe('引导第 1 步，共 4 步')
    expect(card.find('.onboarding-back').exists()).toBe(false)
    await card.get('.onboarding-next').trigger('click')
    expect(card.get('.onboarding-title').text()).toBe('试试收起，再把面板打开')
    expect(card.findAll('.onboarding-hint-label').map((hint) => hint.text())).toEqual(['保留页签', '完全隐藏', '置顶与关闭'])
    expect(card.get('.onboarding-back').text()).toBe('上一步')
    await card.get('.onboarding-next').trigger('click')
    expect(card.get('.onboarding-entry').text()).toBe('入口：右上角“…” → Pemblor使用说明')
    await card.get('.onboarding-next').trigger('click')
    expect(card.get('.onboarding-next').text()).toBe('开始使用')
    expect(card.emitted('finished')).toBeUndefined()
    await card.get('.onboarding-next').trigger('click')
    expect(card.emitted('finished')).toHaveLength(1)
  })

  it.each([
    ['跳过', (card: ReturnType<typeof open>) => card.get('[data-action="onboarding-skip"]').trigger('click'), 'finished'],
    ['Escape', (card: ReturnType<typeof open>) => card.get('.onboarding-card').trigger('keydown', { key: 'Escape' }), 'finished'],
    ['查看使用说明', (card: ReturnType<typeof open>) => card.get('[data-action="onboarding-guide"]').trigger('click'), 'usage-guide'],
  ] as const)('%s ends the card', async (_, act, event) => {
    const card = open(steps.filter((step) => step.icon === 'guide'))
    await act(card)
    expect(card.emitted(event)).toHaveLength(1)
  })
})

describe('finishing', () => {
  it('saves the setting at once and keeps the intro flag, so the card never shows again', async () => {
    const fixture = await readyPanel({ settings: { onboardingCompleted: true } })
    const { steps: shown, finish } = mountedOnboarding()
    expect(shown.value.map((step) => step.icon)).toEqual(['guide'])
    finish()
    await settle()
    expect(shown.value).toEqual([])
    expect(window.localStorage.getItem(INTRO_SEEN_KEY)).toBe('1')
    expect(fixture.saves().at(-1)?.settings.onboardingCompleted).toBe(true)
    expect(mountedOnboarding().steps.value).toEqual([])
  })
})

function mountedOnboarding(): ReturnType<typeof useOnboarding> {
  let result: ReturnType<typeof useOnboarding> | null = null
  mount({ setup: () => ((result = useOnboarding()), () => null) }, { global: { plugins: [pinia()] } })
  return result!
}
