// The feedback form's words and limits, by kind of report.

import type { FeedbackKind } from './types'

export const FREQUENCY_CHOICES: Record<FeedbackKind, readonly string[]> = {
  problem: ['偶尔发生', '经常发生', '每次发生'],
  suggestion: ['偶尔需要', '经常需要', '每天需要'],
}

export const IMPACT_CHOICES: Record<FeedbackKind, readonly string[]> = {
  problem: ['轻微影响', '影响使用', '无法继续使用'],
  suggestion: ['锦上添花', '明显提升效率', '当前使用障碍'],
}

export interface FieldLabels {
  title: string
  description: string
  frequency: string
  impact: string
  reproduction: string
  expected: string
  contact: string
}

export const FIELD_LABELS: Record<FeedbackKind, FieldLabels> = {
  problem: {
    title: '问题标题',
    description: '问题描述',
    frequency: '发生频率',
    impact: '影响程度',
    reproduction: '复现步骤',
    expected: '预期表现',
    contact: '联系方式',
  },
  suggestion: {
    title: '建议标题',
    description: '希望解决的问题',
    frequency: '使用频率',
    impact: '重要程度',
    reproduction: '使用场景',
    expected: '期望效果',
    contact: '联系方式',
  },
}

export const FIELD_LIMITS = {
  title: 60,
  description: 1000,
  reproduction: 1000,
  expected: 600,
  contact: 100,
  followUp: 1000,
} as const

export const MAX_IMAGES = 3
export const MAX_IMAGE_BYTES = 2_097_152
