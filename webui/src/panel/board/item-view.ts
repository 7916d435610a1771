// What a to-do row shows besides its title: whether and how its progress is drawn, the style
// variables that drive the drawing, the priority dot and the repeat label. Pure functions of the
// record and the settings.

import { displayProgressPercent, normalizeProgressStyle } from '../../model/progress'
import type { TodoProgressStyle } from '../../model/records'
import { describeCustomRepeatRule, parseCustomRepeatRule } from '../../model/repeat/custom-rule'
import { repeatRuleLabel } from '../../model/repeat/rule-options'

export interface ProgressView {
  shown: boolean
  percent: number
  style: TodoProgressStyle
  /** `--todo-progress-level` (percent) and `--todo-progress-angle` (percent × 3.6 degrees). */
  vars: Record<string, string>
}

interface ProgressSettings {
  showTodoProgress?: unknown
  showSubtaskProgress?: unknown
  todoProgressStyle?: unknown
}

export function progressView(item: { isDone?: unknown; progressPercent?: unknown }, settings: ProgressSettings, isStep: boolean): ProgressView {
  const percent = displayProgressPercent(item)
  const enabled = settings.showTodoProgress === true && (!isStep || settings.showSubtaskProgress !== false)
  return {
    shown: enabled && item.isDone !== true,
    percent,
    style: normalizeProgressStyle(settings.todoProgressStyle),
    vars: { '--todo-progress-level': `${percent}%`, '--todo-progress-angle': `${percent * 3.6}deg` },
  }
}

/** Whether the progress sits in the check (ring, water) or beside the title (capsule, line). */
export function progressInCheck(style: TodoProgressStyle): boolean {
  return style === 'ring' || style === 'water'
}

export function progressTooltip(percent: number, inCheck: boolean): string {
  return `进度 ${percent}% · ${inCheck ? '右键设置进度' : '点击或右键设置进度'}`
}

/** "重复：" and the rule's label; a custom rule shows its summary. Null without a rule. */
export function repeatIndicatorText(rule: unknown): string | null {
  if (typeof rule !== 'string' || rule === '') return null
  const custom = parseCustomRepeatRule(rule)
  return `重复：${custom ? describeCustomRepeatRule(custom) : repeatRuleLabel(rule)}`
}

/** Sub-task rows indent by min(3, max(0, depth − 2)) levels. */
export function stepIndent(depth: number): number {
  return Math.min(3, Math.max(0, depth - 2))
}
