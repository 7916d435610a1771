// The words around a finding that decide whether it is meant: the rest of its line or sentence,
// verbs of action and preparation, noun phrases, and the shapes of numbers that are not times.

/** Written in place of an earlier finding, so later searches see a separator there. */
export const BLANK = ' '
/** Written in place of a title reference, which is never recognised. */
export const MASK = '\uFFFC'

const SENTENCE_BREAK = /[，,；;。！？!?\n]/
const SEPARATORS_ONLY = /^[\s,，、:：;；]*$/

/**
 * How far the context of a finding reaches: the composer's whole input (100 characters), so its
 * sentences are read in full, while long pasted lines stay linear. A context cut short carries a
 * mask at the cut, so it never reads as "only separators".
 */
const CONTEXT_WINDOW = 100

function backTo(text: string, at: number, isStop: (char: string) => boolean): string {
  const limit = Math.max(0, at - CONTEXT_WINDOW)
  let from = at
  while (from > limit && !isStop(text[from - 1] as string)) from -= 1
  const cut = from === limit && from > 0 && !isStop(text[from - 1] as string)
  return (cut ? MASK : '') + text.slice(from, at)
}

function forwardTo(text: string, end: number, isStop: (char: string) => boolean): string {
  const limit = Math.min(text.length, end + CONTEXT_WINDOW)
  let to = end
  while (to < limit && !isStop(text[to] as string)) to += 1
  const cut = to === limit && to < text.length && !isStop(text[to] as string)
  return text.slice(end, to) + (cut ? MASK : '')
}

const SENTENCE_BREAKS = '，,；;。！？!?\n'
const isLineBreak = (char: string): boolean => char === '\n'
const isSentenceBreak = (char: string): boolean => SENTENCE_BREAKS.includes(char)

/** The text before `at` on its line. */
export function lineBefore(text: string, at: number): string {
  return backTo(text, at, isLineBreak)
}

/** The text after `end` on its line. */
export function lineAfter(text: string, end: number): string {
  return forwardTo(text, end, isLineBreak)
}

/** The words before `at` back to the nearest sentence break. */
export function sentenceBefore(text: string, at: number): string {
  return backTo(text, at, isSentenceBreak)
}

/** The words after `end` up to the nearest sentence break. */
export function sentenceAfter(text: string, end: number): string {
  return forwardTo(text, end, isSentenceBreak)
}

/** A short stretch of text right before `at`, for "ends with" checks. */
export function textBefore(text: string, at: number): string {
  return text.slice(Math.max(0, at - CONTEXT_WINDOW), at)
}

/** A short stretch of text from `end`, for "begins with" checks. */
export function textAfter(text: string, end: number): string {
  return text.slice(end, end + CONTEXT_WINDOW)
}

export function isSeparatorsOnly(text: string): boolean {
  return SEPARATORS_ONLY.test(text)
}

export function hasSentenceBreak(text: string): boolean {
  return SENTENCE_BREAK.test(text)
}

/** Whether a sentence break (or the start of the text) stands right before `at`, blanks aside. */
export function followsSentenceBreak(text: string, at: number): boolean {
  const before = textBefore(text, at).trimEnd()
  return (before === '' && at <= CONTEXT_WINDOW) || SENTENCE_BREAK.test(before.slice(-1))
}

const PREPARATION_VERBS = '准备|整理|核对|检查|复盘|回顾|审阅|查看|预习|复习|讨论|汇总|修改'
const ACTION_VERBS = `${PREPARATION_VERBS}|开会|提交|发送|交付|出差|上课|值班|出发|开始|结束|集合|面试|接人|交作业`
const ANCHORING_WORDS = new RegExp(
  '开会|项目会|会议|例会|出发|集合|到场|开场|上课|下课|值班|面试|开工|收工|截止|交付|提交|发送|接人|接孩子|签到|打卡|开始|结束|起床|睡觉',
)

const PREPARATION_BEFORE = new RegExp(
  `(?:先)?(?:(?:${PREPARATION_VERBS})(?:一下)?|把|将|为了|为|给|替|针对|围绕|根据|按照|关于)\\s*$`,
)
const ACTION_AFTER = new RegExp(`^\\s*(?:先|再|要|去|需要)?(?:${ACTION_VERBS})`)
const NOUN_PHRASE_AFTER = new RegExp(
  '^(?:的[^\\s，,；;。！？!?、]|(?:项目|团队|部门|客户)?(?:沟通会|会议|例会|培训|活动|面试|考试|预算|报告|汇报|评审|计划|课程)(?:的|资料|材料|纪要|安排|方案))',
)
const NOT_ACTIONABLE_BEFORE = /(?:为|关于|根据|针对|确认|核对|询问|了解|讨论|咨询|问|查)\s*$/

export function preparationBefore(before: string): boolean {
  return PREPARATION_BEFORE.test(before)
}

export function actionVerbAfter(after: string): boolean {
  return ACTION_AFTER.test(after)
}

export function nounPhraseAfter(after: string): boolean {
  return NOUN_PHRASE_AFTER.test(after)
}

export function anchoringWordIn(words: string): boolean {
  return ANCHORING_WORDS.test(words)
}

export function blocksAction(before: string): boolean {
  return NOT_ACTIONABLE_BEFORE.test(before)
}

const COUNTED_BEFORE = /(?:第|以下|最后|前|列出|总结|梳理|归纳|(?:纪要|清单|提纲|条款)的)$/
const COUNTED_AFTER = /^(?:建议|要求|事项|原因|要点|内容|问题|意见|说明|措施|原则|结论|风险|想法|注意事项|经验|材料)/

/**
 * Whether a clock time in [start, end) is more likely a number of something else: a version, a
 * list position, "3点建议". `countable` is set for an expression ending in 点 without a period of day.
 */
export function looksLikeFalseTime(text: string, start: number, end: number, countable: boolean): boolean {
  const previous = text[start - 1] ?? ''
  if (/[\d_]/.test(previous) || previous === '第') return true
  if (/[.:/：]/.test(previous) && /\d/.test(text[start - 2] ?? '')) return true
  const after = sentenceAfter(text, end)
  if (/[A-Za-z]/.test(previous) && !actionVerbAfter(after) && !anchoringWordIn(after)) return true
  return countable && (COUNTED_BEFORE.test(textBefore(text, start)) || COUNTED_AFTER.test(textAfter(text, end)))
}

/** The text with the spans written over by blanks (one pass, whatever their number). */
export function blankOut(text: string, spans: readonly ({ start: number; end: number } | null)[]): string {
  const ordered = spans.filter((span) => span !== null).sort((a, b) => a.start - b.start)
  if (ordered.length === 0) return text
  let result = ''
  let at = 0
  for (const span of ordered) {
    const from = Math.max(at, span.start)
    result += text.slice(at, from) + BLANK.repeat(Math.max(0, span.end - from))
    at = Math.max(at, span.end)
  }
  return result + text.slice(at)
}
