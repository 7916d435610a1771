// Which steps of a to-do are folded, and whether its steps are open on each surface (main panel,
// calendar, quadrant board). Kept per to-do in local storage so it survives restarts and is shared
// by every window: a change in one window reaches views in the same window through a window event,
// and other windows through the browser's storage event. Framework-free: a view reads `revision()`
// (or subscribes with `onChange`) to know when to recompute, and calls `dispose()` when it goes.

export type ExpansionSurface = 'main' | 'calendar' | 'quadrant'

export interface TaskExpansionState {
  /** Ids of steps whose branch is folded. */
  collapsed: string[]
  /** Whether the to-do's steps are open on each surface. */
  expanded: Partial<Record<ExpansionSurface, boolean>>
}

export const TASK_EXPANSION_KEY_PREFIX = 'velmora-task-expansion-v1:'
export const TASK_EXPANSION_EVENT = 'velmora-task-expansion-changed'
const STEP_ID_LIMIT = 256
const SURFACES: readonly ExpansionSurface[] = ['main', 'calendar', 'quadrant']

/** Where the state lives; by default the page's local storage and window. */
export interface ExpansionEnvironment {
  storage: Pick<Storage, 'getItem' | 'setItem'> | null
  events: Pick<EventTarget, 'addEventListener' | 'removeEventListener' | 'dispatchEvent'> | null
}

export interface TaskExpansion {
  /** Changes whenever any cached state changes; read it where a view should recompute. */
  revision(): number
  onChange(listener: () => void): () => void
  collapsed(todoId: string): Set<string>
  toggleBranch(todoId: string, stepId: string): void
  expanded(todoId: string, fallback?: boolean): boolean
  setExpanded(todoId: string, flag: boolean): void
  reveal(todoId: string, stepIds: readonly string[]): void
  dispose(): void
}

function emptyState(): TaskExpansionState {
  return { collapsed: [], expanded: {} }
}

/** A stored value brought to the state's shape; anything unreadable gives the empty state. */
export function normalizeExpansionState(value: unknown): TaskExpansionState {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return emptyState()
  const raw = value as { collapsed?: unknown; expanded?: unknown }
  const collapsed = Array.isArray(raw.collapsed)
    ? [...new Set(raw.collapsed.filter((id): id is string => typeof id === 'string' && id.length <= STEP_ID_LIMIT))]
    : []
  const expanded: TaskExpansionState['expanded'] = {}
  if (raw.expanded !== null && typeof raw.expanded === 'object') {
    for (const surface of SURFACES) {
      const flag = (raw.expanded as Record<string, unknown>)[surface]
      if (typeof flag === 'boolean') expanded[surface] = flag
    }
  }
  return { collapsed, expanded }
}

function defaultEnvironment(): ExpansionEnvironment {
  const scope = globalThis as { localStorage?: Storage; window?: EventTarget }
  let storage: Storage | null = null
  try {
    storage = scope.localStorage ?? null
  } catch {
    storage = null
  }
  return { storage, events: scope.window ?? null }
}

export function taskExpansion(surface: ExpansionSurface, environment: ExpansionEnvironment = defaultEnvironment()): TaskExpansion {
  const cache = new Map<string, TaskExpansionState>()
  const listeners = new Set<() => void>()
  let revision = 0

  const bump = (): void => {
    revision += 1
    for (const listener of listeners) listener()
  }

  const read = (todoId: string): TaskExpansionState => {
    const cached = cache.get(todoId)
    if (cached) return cached
    let state = emptyState()
    try {
      const text = environment.storage?.getItem(TASK_EXPANSION_KEY_PREFIX + todoId)
      if (text) state = normalizeExpansionState(JSON.parse(text))
    } catch {
      state = emptyState()
    }
    cache.set(todoId, state)
    return state
  }

  const change = (todoId: string, apply: (state: TaskExpansionState) => void): void => {
    const current = read(todoId)
    const next: TaskExpansionState = { collapsed: [...current.collapsed], expanded: { ...current.expanded } }
    apply(next)
    cache.set(todoId, next)
    try {
      environment.storage?.setItem(TASK_EXPANSION_KEY_PREFIX + todoId, JSON.stringify(next))
    } catch {
      // A full or unavailable storage only costs the state across restarts.
    }
    bump()
    environment.events?.dispatchEvent(new CustomEvent(TASK_EXPANSION_EVENT, { detail: { todoId, state: next } }))
  }

  const onChanged = (event: Event): void => {
    const detail = (event as CustomEvent<{ todoId?: unknown; state?: unknown }>).detail
    if (!detail || typeof detail.todoId !== 'string' || !cache.has(detail.todoId)) return
    if (cache.get(detail.todoId) === detail.state) return
    cache.set(detail.todoId, normalizeExpansionState(detail.state))
    bump()
  }

  const onStorage = (event: Event): void => {
    const key = (event as StorageEvent).key
    if (key === null || key === undefined) cache.clear()
    else if (key.startsWith(TASK_EXPANSION_KEY_PREFIX)) cache.delete(key.slice(TASK_EXPANSION_KEY_PREFIX.length))
    else return
    bump()
  }

  environment.events?.addEventListener(TASK_EXPANSION_EVENT, onChanged)
  environment.events?.addEventListener('storage', onStorage)

  return {
    revision: () => revision,
    onChange(listener) {
      listeners.add(listener)
      return () => listeners.delete(listener)
    },
    collapsed: (todoId) => new Set(read(todoId).collapsed),
    toggleBranch(todoId, stepId) {
      if (stepId.length > STEP_ID_LIMIT) return
      change(todoId, (state) => {
        const index = state.collapsed.indexOf(stepId)
        if (index >= 0) state.collapsed.splice(index, 1)
        else state.collapsed.push(stepId)
      })
    },
    expanded: (todoId, fallback = false) => read(todoId).expanded[surface] ?? fallback,
    setExpanded(todoId, flag) {
      change(todoId, (state) => {
        state.expanded[surface] = flag
      })
    },
    reveal(todoId, stepIds) {
      change(todoId, (state) => {
        state.expanded[surface] = true
        state.collapsed = state.collapsed.filter((id) => !stepIds.includes(id))
      })
    },
    dispose() {
      environment.events?.removeEventListener(TASK_EXPANSION_EVENT, onChanged)
      environment.events?.removeEventListener('storage', onStorage)
      listeners.clear()
    },
  }
}
