// Every keyboard shortcut of the application with its default keys, and the text form of a key
// combination. Handlers elsewhere in the web UI listen only for the defaults written here.

import { isMacPlatform } from '../model/appearance'

export type ShortcutScope = 'global' | 'app' | 'undo' | 'todo' | 'order' | 'timeline' | 'quick' | 'rich'

export interface ShortcutEntry {
  id: string
  label: string
  scope: ShortcutScope
  /** The default as written; `platformKeys` gives the macOS form. */
  defaultKeys: string
}

export type ShortcutBindings = Record<string, string>

const entry = (id: string, label: string, scope: ShortcutScope, defaultKeys: string): ShortcutEntry => ({ id, label, scope, defaultKeys })

export const shortcutTable: readonly ShortcutEntry[] = [
  entry('showPanel', '显示 / 聚焦主面板', 'global', 'Ctrl+Shift+Space'),
  entry('quickAdd', '打开快速添加', 'global', 'Ctrl+Shift+Enter'),
  entry('save', '立即保存', 'app', 'Ctrl+S'),
  entry('hidePanel', '隐藏主面板', 'app', 'Ctrl+Shift+H'),
  entry('search', '打开检索与导出', 'app', 'Ctrl+K'),
  entry('find', '当前便签内查找 / 其他页面打开检索', 'app', 'Ctrl+F'),
  entry('undo', '撤销最近一次可恢复操作（非输入区）', 'undo', 'Ctrl+Z'),
  entry('renameTodo', '重命名选中的待办', 'todo', 'F2'),
  entry('deleteTodo', '删除选中的待办', 'todo', 'Delete'),
  entry('moveUp', '上移待办 / 收起面板中的便签页签', 'order', 'Alt+ArrowUp'),
  entry('moveDown', '下移待办 / 收起面板中的便签页签', 'order', 'Alt+ArrowDown'),
  entry('timelineSave', '保存正在编辑的时间轴记录', 'timeline', 'Ctrl+Enter'),
  entry('quickContinue', '添加待办并继续输入', 'quick', 'Ctrl+Enter'),
  entry('bold', '加粗', 'rich', 'Ctrl+B'),
  entry('italic', '斜体', 'rich', 'Ctrl+I'),
  entry('underline', '下划线', 'rich', 'Ctrl+U'),
  entry('strike', '删除线', 'rich', 'Ctrl+Shift+S'),
  entry('code', '行内代码', 'rich', 'Ctrl+E'),
  entry('quote', '引用', 'rich', 'Ctrl+Shift+B'),
  entry('bulletList', '无序列表', 'rich', 'Ctrl+Shift+8'),
  entry('orderedList', '有序列表', 'rich', 'Ctrl+Shift+7'),
  entry('paragraph', '恢复普通正文', 'rich', 'Ctrl+Alt+0'),
  ...[1, 2, 3, 4, 5, 6].map((n) => entry(`heading${n}`, `标题 ${n}`, 'rich', `Ctrl+Alt+${n}`)),
  entry('richUndo', '撤销便签文字编辑', 'rich', 'Ctrl+Z'),
]

export const shortcutScopeNames: Readonly<Record<ShortcutScope, string>> = {
  global: '系统全局',
  app: '应用内',
  undo: '主面板',
  todo: '待办列表',
  order: '排序',
  timeline: '时间轴编辑',
  quick: '快速添加',
  rich: '普通便签编辑',
}

/** Combinations the system or basic text editing owns. */
export const RESERVED_COMBINATIONS: ReadonlySet<string> = new Set([
  'Ctrl+C', 'Ctrl+V', 'Ctrl+X', 'Ctrl+A', 'Alt+F4', 'Ctrl+Alt+Delete',
  'Meta+C', 'Meta+V', 'Meta+X', 'Meta+A', 'Meta+Q', 'Meta+W', 'Meta+H', 'Meta+Space', 'Meta+Tab', 'Ctrl+Meta+Q',
])

const MODIFIERS = ['Ctrl', 'Meta', 'Alt', 'Shift'] as const
const NAMED_KEYS = new Set(['Space', 'Enter', 'Delete', 'ArrowUp', 'ArrowDown'])

function canonicalKeyName(key: string): string | null {
  if (key.length === 1) return /^[A-Z0-9]$/i.test(key) ? key.toUpperCase() : null
  if (/^f([1-9]|1[0-2])$/i.test(key)) return key.toUpperCase()
  return [...NAMED_KEYS].find((name) => name.toLowerCase() === key.toLowerCase()) ?? null
}

export function isFunctionKey(key: string): boolean {
  return /^F([1-9]|1[0-2])$/.test(key)
}

/**
 * The canonical text of a combination: modifiers in the fixed order, then the key. Null when the key
 * or a modifier is not allowed, a modifier repeats, or there is no key.
 */
export function normalizeCombination(text: unknown): string | null {
  if (typeof text !== 'string') return null
  const parts = text.split('+').map((part) => part.trim())
  const key = parts.pop()
  if (!key) return null
  const pressed = new Set<string>()
  for (const part of parts) {
    const modifier = MODIFIERS.find((name) => name.toLowerCase() === part.toLowerCase())
    if (!modifier || pressed.has(modifier)) return null
    pressed.add(modifier)
  }
  const canonicalKey = canonicalKeyName(key)
  if (!canonicalKey) return null
  return [...MODIFIERS.filter((name) => pressed.has(name)), canonicalKey].join('+')
}

/** On macOS a leading "Ctrl+" stands for the Command key. */
export function platformKeys(combination: string, mac = isMacPlatform()): string {
  return mac && combination.startsWith('Ctrl+') ? 'Meta+' + combination.slice('Ctrl+'.length) : combination
}

export function defaultBindings(mac = isMacPlatform()): ShortcutBindings {
  return Object.fromEntries(shortcutTable.map((shortcut) => [shortcut.id, platformKeys(shortcut.defaultKeys, mac)]))
}
