// The report as plain text, for the user to paste elsewhere when the service cannot take it.

import { FIELD_LABELS } from './form-texts'
import { kindLabel, type FeedbackEntry } from './types'

export function feedbackCopyText(entry: FeedbackEntry): string {
  const labels = FIELD_LABELS[entry.kind === 'suggestion' ? 'suggestion' : 'problem']
  const lines = [`反馈编号：${entry.id}`, `类型：${kindLabel(entry.kind)}`, `标题：${entry.title}`, '', entry.description]
  const details: [string, string][] = [
    [labels.frequency, entry.frequency],
    [labels.impact, entry.impact],
    [labels.reproduction, entry.reproduction],
    [labels.expected, entry.expected],
  ]
  for (const [label, value] of details) if (value) lines.push('', `${label}：${value}`)
  if (entry.contact) lines.push('', `联系方式：${entry.contact}`)
  lines.push('', `附件：${entry.attachments.map((image) => image.name).join('、')}`)
  lines.push('', '诊断信息：', JSON.stringify(entry.diagnostics, null, 2))
  return lines.join('\n')
}
