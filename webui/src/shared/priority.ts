// The priority levels every to-do screen shows. An unknown value reads as "none".

export interface PriorityLevel {
  value: 0 | 1 | 2 | 3
  short: string
  name: string
  description: string
}

export const PRIORITY_LEVELS: readonly PriorityLevel[] = [
  { value: 3, short: '高', name: '高优先级', description: '优先处理' },
  { value: 2, short: '中', name: '中优先级', description: '适时处理' },
  { value: 1, short: '低', name: '低优先级', description: '有空处理' },
  { value: 0, short: '无', name: '无优先级', description: '按列表顺序' },
]

export function priorityLevel(value: unknown): PriorityLevel {
  return PRIORITY_LEVELS.find((level) => level.value === value) ?? PRIORITY_LEVELS[3]!
}
