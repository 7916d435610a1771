// The rules of the calculator completion: which line is evaluated, when its result may be offered,
// how it is announced, and when the length counter shows.

/** The result offered after the text ("=" and the value), or null when the last line has none or it would not fit. */
export function ghostResult(text: string, maxlength: number, evaluate: (line: string) => string | null): string | null {
  const line = text.slice(text.lastIndexOf('\n') + 1)
  const result = evaluate(line)
  if (result === null || text.length + result.length > maxlength) return null
  return result
}

export function resultAnnouncement(result: string): string {
  return `计算结果 ${result.replace(/^=/, '')}，按 Tab 补全；不补全则不保存结果。`
}

/** "used/maximum" once fewer than ten characters are left, else null. */
export function counterText(used: number, maximum: number): string | null {
  return used > maximum - 10 ? `${used}/${maximum}` : null
}
