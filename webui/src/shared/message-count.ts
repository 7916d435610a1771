// What a counter badge shows for a number of waiting messages.

export interface MessageCount {
  count: number
  shown: string
}

export function messageCount(value: unknown): MessageCount {
  const number = typeof value === 'number' && Number.isFinite(value) ? Math.trunc(value) : 0
  const count = Math.max(0, number)
  return { count, shown: String(Math.min(99, count)) }
}

export function messageCountLabel(count: number, description?: string | null): string {
  return description || `${count} 条待处理消息`
}
