// Priorities written in the sentence: "优先级：高", "高优先级", "!高", "紧急：".

export interface PriorityFinding {
  start: number
  end: number
  value: 1 | 2 | 3
}

const LEVELS: Readonly<Record<string, 1 | 2 | 3>> = { 高: 3, 中: 2, 低: 1 }

const FORMS: readonly { pattern: RegExp; level: (match: RegExpExecArray) => 1 | 2 | 3 | null }[] = [
  { pattern: /优先级[:：为]?([高中低])/y, level: (m) => LEVELS[m[1] as string] ?? null },
  { pattern: /([高中低])优先级/y, level: (m) => LEVELS[m[1] as string] ?? null },
  { pattern: /[!！]([高中低])(?=$|[\s,，])/y, level: (m) => LEVELS[m[1] as string] ?? null },
  { pattern: /紧急[:：]/y, level: () => 3 },
]

/** 紧急 counts only at the start of a line or after a comma. */
function urgentStandsApart(text: string, at: number): boolean {
  const before = text.slice(0, at).replace(/[ \t\u3000]+$/, '')
  return before === '' || /[\n,，]$/.test(before)
}

function priorityAt(text: string, at: number): PriorityFinding | null {
  for (const form of FORMS) {
    form.pattern.lastIndex = at
    const match = form.pattern.exec(text)
    if (!match) continue
    if (form.pattern.source.startsWith('紧急') && !urgentStandsApart(text, at)) continue
    const value = form.level(match)
    if (value !== null) return { start: at, end: at + match[0].length, value }
  }
  return null
}

export function findPriorities(text: string): PriorityFinding[] {
  const found: PriorityFinding[] = []
  for (let at = 0; at < text.length; at += 1) {
    const finding = priorityAt(text, at)
    if (!finding) continue
    found.push(finding)
    at = finding.end - 1
  }
  return found
}
