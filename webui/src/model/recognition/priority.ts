// Priorities written in the sentence: "优先级：高", "高优先级", "!高", "紧急：".
import { lineBefore } from './context'

export interface PriorityFinding {
  start: number
  end: number
  value: 1 | 2 | 3
}

const LEVELS: Readonly<Record<string, 1 | 2 | 3>> = { 高: 3, 中: 2, 低: 1 }

/** The level word is the first group; 紧急 has none and is high. */
const FORMS: readonly { pattern: RegExp; standsApart?: true }[] = [
  { pattern: /优先级[:：为]?([高中低])/y },
  { pattern: /([高中低])优先级/y },
  { pattern: /[!！]([高中低])(?=$|[\s,，])/y },
  { pattern: /紧急[:：]/y, standsApart: true },
]

const PRIORITY_START = '优高中低!！紧'

/** 紧急 counts only at the start of a line or after a comma. */
function urgentStandsApart(text: string, at: number): boolean {
  const before = lineBefore(text, at).replace(/[ \t\u3000]+$/, '')
  return before === '' || /[,，]$/.test(before)
}

function priorityAt(text: string, at: number): PriorityFinding | null {
  for (const form of FORMS) {
    form.pattern.lastIndex = at
    const match = form.pattern.exec(text)
    if (!match) continue
    if (form.standsApart && !urgentStandsApart(text, at)) continue
    return { start: at, end: at + match[0].length, value: match[1] === undefined ? 3 : (LEVELS[match[1]] as 1 | 2 | 3) }
  }
  return null
}

export function findPriorities(text: string): PriorityFinding[] {
  const found: PriorityFinding[] = []
  for (let at = 0; at < text.length; at += 1) {
    if (!PRIORITY_START.includes(text[at] as string)) continue
    const finding = priorityAt(text, at)
    if (!finding) continue
    found.push(finding)
    at = finding.end - 1
  }
  return found
}
