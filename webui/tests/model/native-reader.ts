// A test-side model of what the native snapshot reader accepts: every present key of every record
// must hold a value of its field's kind (null only for optional kinds). Written from the record
// tables independently of the page's own coercion table, so a mistake in one shows up in the other.

type Kind = 'text' | 'otext' | 'whole' | 'owhole' | 'byte' | 'ocount' | 'real' | 'oreal' | 'flag' | 'texts' | 'wholes' | 'json' | 'jsons' | 'steps' | 'changes'

const todo: Record<string, Kind> = {
  id: 'text', title: 'text', titleReferences: 'jsons', isDone: 'flag', progressPercent: 'byte', createdAt: 'text',
  completedAt: 'otext', updatedAt: 'otext', completionTimeChanges: 'changes', dueDate: 'otext', dueEndDate: 'otext',
  scheduleHasTime: 'flag', remindAt: 'otext', reminderFired: 'flag', reminderAcknowledgedAt: 'otext', notes: 'text',
  sortOrder: 'whole', priority: 'whole', categoryId: 'text', listId: 'otext', tagIds: 'texts', repeatRule: 'otext',
  repeatAheadCount: 'ocount', repeatContentVersion: 'otext', repeatOccurrenceEdited: 'flag', repeatSeriesId: 'otext',
  repeatParentId: 'otext', repeatOccurrenceDate: 'otext', steps: 'steps', deletedAt: 'otext', isPinned: 'flag', pinOrder: 'whole',
}
const step: Record<string, Kind> = {
  id: 'text', title: 'text', isDone: 'flag', notes: 'text', priority: 'whole', dueDate: 'otext', remindAt: 'otext', reminderFired: 'flag',
}
const change: Record<string, Kind> = { previousCompletedAt: 'otext', completedAt: 'text', changedAt: 'text' }
const category: Record<string, Kind> = {
  privacyProtected: 'flag', privacyLocked: 'flag', privacyEditToken: 'otext', id: 'text', title: 'text', titleReferences: 'jsons',
  kind: 'whole', sortOrder: 'whole', content: 'text', createdAt: 'text', updatedAt: 'text', isFloating: 'flag', floatLeft: 'oreal',
  floatTop: 'oreal', floatWidth: 'real', floatHeight: 'real', isFloatPinned: 'flag', isArchived: 'flag', archivedAt: 'otext',
  archivedFromIndex: 'owhole', railPinOrder: 'whole', tagIds: 'texts', deletedAt: 'otext',
}
const note: Record<string, Kind> = { id: 'text', title: 'text', content: 'text', createdAt: 'text', updatedAt: 'text', sortOrder: 'whole' }
const tag: Record<string, Kind> = { id: 'text', name: 'text', color: 'text', sortOrder: 'whole' }
const template: Record<string, Kind> = {
  id: 'text', name: 'text', title: 'text', notes: 'text', priority: 'whole', tagIds: 'texts', steps: 'steps', dueOffsetDays: 'owhole',
  createdAt: 'text', updatedAt: 'text', sortOrder: 'whole',
}
const preset: Record<string, Kind> = {
  id: 'text', name: 'text', dueOffsetDays: 'owhole', reminderTime: 'otext', priority: 'whole', tagIds: 'texts', repeatRule: 'otext',
  createdAt: 'text', updatedAt: 'text', sortOrder: 'whole',
}
const filter: Record<string, Kind> = {
  id: 'text', name: 'text', scope: 'text', listFilter: 'text', tagIds: 'texts', priorities: 'wholes', reminder: 'text',
  createdAt: 'text', updatedAt: 'text', sortOrder: 'whole',
}
const reminder: Record<string, Kind> = {
  id: 'text', sourcePlanId: 'otext', repeatUntilDone: 'flag', todoId: 'text', remindAt: 'text', kind: 'text', label: 'text',
  offsetMinutes: 'owhole', repeatIntervalMinutes: 'owhole', cycleMode: 'otext', calendarRule: 'json', repeatRemaining: 'whole',
  status: 'text', firedAt: 'otext', dismissedAt: 'otext', createdAt: 'text', updatedAt: 'text',
}
const migration: Record<string, Kind> = { importedLegacyData: 'flag', legacySource: 'otext', importedAt: 'otext' }
const lists: Record<string, Record<string, Kind>> = {
  todos: todo, notes: note, categories: category, tags: tag, templates: template, quickAddPresets: preset, savedFilters: filter,
  advancedReminders: reminder,
}

// Whole numbers as JSON text: an integer in int64 range written without fraction or exponent.
function isWhole(value: unknown): boolean {
  if (typeof value !== 'number' || !Number.isInteger(value)) return false
  return /^-?\d+$/.test(JSON.stringify(value)) && Math.abs(value) <= 9_223_372_036_854_775_807
}

function check(kind: Kind, value: unknown, path: string, problems: string[]): void {
  const fail = (): void => void problems.push(`${path}: expected ${kind}, found ${JSON.stringify(value)}`)
  const optional = kind.startsWith('o')
  if (value === null) {
    if (!(optional || kind === 'json')) fail()
    return
  }
  switch (kind) {
    case 'text': case 'otext': if (typeof value !== 'string') fail(); return
    case 'whole': case 'owhole': if (!isWhole(value)) fail(); return
    case 'byte': if (!isWhole(value) || (value as number) < 0 || (value as number) > 255) fail(); return
    case 'ocount': if (!isWhole(value) || (value as number) < 0 || (value as number) > 4_294_967_295) fail(); return
    case 'real': case 'oreal': if (typeof value !== 'number' || !Number.isFinite(value)) fail(); return
    case 'flag': if (typeof value !== 'boolean') fail(); return
    case 'texts': if (!Array.isArray(value) || value.some((item) => typeof item !== 'string')) fail(); return
    case 'wholes': if (!Array.isArray(value) || value.some((item) => !isWhole(item))) fail(); return
    case 'json': return
    case 'jsons': if (!Array.isArray(value)) fail(); return
    case 'steps': checkList(value, step, path, problems); return
    case 'changes': checkList(value, change, path, problems); return
  }
}

function checkRecord(value: unknown, fields: Record<string, Kind>, path: string, problems: string[]): void {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) {
    problems.push(`${path}: not an object`)
    return
  }
  for (const [key, kind] of Object.entries(fields)) {
    const member = (value as Record<string, unknown>)[key]
    if (member !== undefined) check(kind, member, `${path}.${key}`, problems)
  }
}

function checkList(value: unknown, fields: Record<string, Kind>, path: string, problems: string[]): void {
  if (!Array.isArray(value)) {
    problems.push(`${path}: not a list`)
    return
  }
  value.forEach((item, index) => checkRecord(item, fields, `${path}[${index}]`, problems))
}

/** The problems the native reader would refuse the document for, after a JSON round trip. */
export function nativeReadProblems(document: unknown): string[] {
  const problems: string[] = []
  const parsed = JSON.parse(JSON.stringify(document)) as Record<string, unknown>
  if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) return ['document: not an object']
  if (parsed.schemaVersion !== undefined) check('whole', parsed.schemaVersion, 'schemaVersion', problems)
  for (const [key, fields] of Object.entries(lists)) {
    if (parsed[key] !== undefined) checkList(parsed[key], fields, key, problems)
  }
  if (parsed.migration !== undefined) checkRecord(parsed.migration, migration, 'migration', problems)
  return problems
}
