// Small reports for the feedback tests.

import type { FeedbackEntry } from '../../src/feedback/types'

export function entry(id: string, changes: Partial<FeedbackEntry> = {}): FeedbackEntry {
  return {
    id,
    createdAt: '2026-12-17T08:00:00.000Z',
    kind: 'problem',
    title: `标题 ${id}`,
    description: '描述',
    reproduction: '',
    expected: '',
    frequency: '',
    impact: '',
    contact: '',
    diagnostics: { appVersion: '1.0.33' },
    attachments: [],
    status: 'queued',
    ...changes,
  }
}

export function pngBlob(bytes = 4): Blob {
  return new Blob([new Uint8Array(bytes).fill(7)], { type: 'image/png' })
}
