// The onboarding card's steps and when it shows: all four steps for a user who has not finished it,
// only the usage-guide step for one who finished it before the guide existed and never saw it.

export const INTRO_SEEN_KEY = 'pemblor-usage-guide-intro-v1'

export type OnboardingIcon = 'panel' | 'tray' | 'guide' | 'add'

export interface OnboardingHint {
  label: string
  text: string
}

export interface OnboardingStep {
  title: string
  body: string
  icon: OnboardingIcon
  hints?: OnboardingHint[]
  /** The path to the usage guide and the button that opens it. */
  entry?: string
  opensGuide?: boolean
}

export function onboardingSteps(quickAddKeys: string): OnboardingStep[] {
  return [
    {
      title: '选择面板的贴边方式',
      body: '在设置的“布局”页选择面板贴在右侧、左侧还是顶部，收起后保留页签还是完全隐藏；再按住面板顶部把它拖到那条边。',
      icon: 'panel',
    },
    {
      title: '试试收起，再把面板打开',
      body: '开启自动收起后，鼠标离开面板片刻它就会收起；点页签或把鼠标移到屏幕边缘即可再打开。',
      icon: 'tray',
      hints: [
        { label: '保留页签', text: '收起后在屏幕边上留下一列页签，点页签直接打开' },
        { label: '完全隐藏', text: '收起后不占屏幕，鼠标移到那条边缘唤出' },
        { label: '置顶与关闭', text: '置顶按钮让面板停在最上层；关闭后点托盘图标恢复' },
      ],
    },
    {
      title: '随时查看使用说明',
      body: '每个功能在哪里、怎么用，使用说明里都配有截图，还可以按关键词查找。',
      icon: 'guide',
      entry: '入口：右上角“…” → Pemblor使用说明',
      opensGuide: true,
    },
    {
      title: '想到就快速记下',
      body: `在任何程序中按 ${quickAddKeys} 打开快速添加，写下一句话回车就是一条待办；在待办列表上方的输入框里也一样。`,
      icon: 'add',
    },
  ]
}

export interface OnboardingFacts {
  completed: boolean
  introSeen: boolean
}

/** The steps the card shows, or none when it does not show. */
export function shownOnboardingSteps(facts: OnboardingFacts, steps: readonly OnboardingStep[]): OnboardingStep[] {
  if (!facts.completed) return [...steps]
  if (!facts.introSeen) return steps.filter((step) => step.icon === 'guide')
  return []
}

export function readIntroSeen(storage: Pick<Storage, 'getItem'> | null): boolean {
  try {
    return storage?.getItem(INTRO_SEEN_KEY) === '1'
  } catch {
    return false
  }
}

export function storeIntroSeen(storage: Pick<Storage, 'setItem'> | null): void {
  try {
    storage?.setItem(INTRO_SEEN_KEY, '1')
  } catch {
    // Storage refused: the card may show once more, nothing else depends on it.
  }
}
