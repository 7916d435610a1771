// The repeat rule values a to-do can hold, their labels and the descriptions shown with the choice.
import { parseCustomRepeatRule } from './custom-rule'

export type RepeatRuleValue = 'daily' | 'weekdays' | 'statutory-workdays' | 'weekly' | 'monthly' | 'custom'

export interface RepeatRuleOption {
  value: RepeatRuleValue | null
  label: string
  description: string
}

/** The choices offered in the editors, in this order. The legacy "after-week" has no row. */
export const repeatRuleOptions: readonly RepeatRuleOption[] = [
  { value: null, label: '不重复', description: '当前待办不再生成下一条' },
  { value: 'daily', label: '每天', description: '每天按安排日期生成下一条' },
  { value: 'weekdays', label: '每周工作日', description: '周一至周五重复，不随节假日调休' },
  { value: 'statutory-workdays', label: '法定工作日', description: '跳过法定休假，包含调休补班；未收录年份按周一至周五' },
  { value: 'weekly', label: '每周', description: '每周在相同的星期几重复' },
  { value: 'monthly', label: '每月', description: '每月在相同日期重复' },
  { value: 'custom', label: '自定义', description: '指定日期范围，或按月份、星期和月日期重复' },
]

export const AFTER_WEEK_RULE = 'after-week'
export const AFTER_WEEK_LABEL = '完成后7天（原设置）'

export function repeatRuleLabel(rule: unknown): string {
  if (parseCustomRepeatRule(rule) !== null) return '自定义'
  if (rule === AFTER_WEEK_RULE) return AFTER_WEEK_LABEL
  const value = rule === '' || rule === undefined ? null : rule
  return repeatRuleOptions.find((option) => option.value === value)?.label ?? '不重复'
}

const PLAIN_RULES: readonly unknown[] = ['daily', 'weekdays', 'statutory-workdays', 'weekly', 'monthly', AFTER_WEEK_RULE]

/** A rule the store may keep: a plain value or a custom rule that parses. */
export function isValidRepeatRule(rule: unknown): rule is string {
  return PLAIN_RULES.includes(rule) || parseCustomRepeatRule(rule) !== null
}
