// How much each tag is used, for the tag manager's cards and its delete question: to-dos (once on
// the to-do and once on each of its sub-tasks), notes, and to-do lists that filter by the tag. Pure.

import { CATEGORY_KIND_NOTE, type CategoryRecord, type TodoRecord } from './records'

export interface TagUsage {
  todos: number
  notes: number
  lists: number
}

export interface TagUsageSource {
  todos: readonly TodoRecord[]
  categories: readonly CategoryRecord[]
  lists: readonly { tagId?: string | null }[]
}

function bump(usage: Map<string, TagUsage>, id: string, key: keyof TagUsage): void {
  let entry = usage.get(id)
  if (!entry) usage.set(id, (entry = { todos: 0, notes: 0, lists: 0 }))
  entry[key] += 1
}

/** The usage of every tag that is used at all; an unused tag is absent. */
export function tagUsageCounts({ todos, categories, lists }: TagUsageSource): Map<string, TagUsage> {
  const usage = new Map<string, TagUsage>()
  for (const todo of todos) {
    if (todo.deletedAt) continue
    for (const id of todo.tagIds ?? []) bump(usage, id, 'todos')
    for (const step of todo.steps ?? []) for (const id of step.tagIds ?? []) bump(usage, id, 'todos')
  }
  for (const category of categories) {
    if (category.kind !== CATEGORY_KIND_NOTE || category.deletedAt) continue
    for (const id of category.tagIds ?? []) bump(usage, id, 'notes')
  }
  for (const list of lists) if (list.tagId) bump(usage, list.tagId, 'lists')
  return usage
}

export const NO_TAG_USAGE: Readonly<TagUsage> = { todos: 0, notes: 0, lists: 0 }

/** "<n> 项内容" and, when lists use the tag, " · <n> 个清单". */
export function tagUsageText(usage: TagUsage): string {
  const contents = `${usage.todos + usage.notes} 项内容`
  return usage.lists > 0 ? `${contents} · ${usage.lists} 个清单` : contents
}

/** The question before a tag is deleted. */
export function tagDeleteQuestion(usage: TagUsage): string {
  const base = `将从 ${usage.todos + usage.notes} 项内容中解除，不删除待办或便签`
  return usage.lists > 0 ? `${base}；${usage.lists} 个关联清单需重新选择标签，不会自动显示其他待办` : base
}
