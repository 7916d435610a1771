// The template manager's texts and form rules: the schedule choices, a card's summary line, and
// the sub-task lines. Pure.

import type { TodoTemplate } from '../../model/records'

/** Twelve titles of 100 characters and the eleven line breaks between them. */
export const STEP_TEXT_LIMIT = 1211
export const TEMPLATE_NAME_LIMIT = 30
export const TEMPLATE_TITLE_LIMIT = 100
export const TEMPLATE_NOTES_LIMIT = 5000

export const DUE_OFFSET_CHOICES: readonly { value: number | null; label: string }[] = [
  { value: null, label: '不设置' },
  { value: 0, label: '创建当天' },
  { value: 1, label: '次日' },
  { value: 7, label: '7 天后' },
]

export function dueOffsetText(days: number | null): string {
  if (days === null) return '不设置日期'
  if (days === 0) return '创建当天'
  if (days === 1) return '次日'
  return `${days} 天后`
}

/** "<date text> · <n> 个子任务", with " · <n> 个标签" when the template has tags. */
export function templateSummary(template: Pick<TodoTemplate, 'dueOffsetDays' | 'steps' | 'tagIds'>): string {
  const base = `${dueOffsetText(template.dueOffsetDays)} · ${template.steps.length} 个子任务`
  return template.tagIds.length > 0 ? `${base} · ${template.tagIds.length} 个标签` : base
}

/** One sub-task title per non-blank line; the store keeps the first twelve. */
export function stepTitlesOf(text: string): string[] {
  return text
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter((line) => line !== '')
}
