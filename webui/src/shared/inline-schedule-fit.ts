// Whether a schedule label fits on its to-do's title line or goes under the title. The rule is pure;
// the rest measures the row, the title and the label text (on a canvas, cached) and re-evaluates when
// they change size.

import { READING_LAYOUT_EVENT } from '../appearance/fonts'
import { frameTask } from './frame-task'

export interface FitInput {
  /** Row right − row right padding − title left. */
  room: number
  /** Widest line of the label text. */
  width: number
  /** Whether the label sits on the title line now. */
  inline: boolean
  quadrantTitle: boolean
  clock: boolean
  /** The row's column gap; null when it has none. */
  columnGap: number | null
}

export function scheduleFits({ room, width, inline, quadrantTitle, clock, columnGap }: FitInput): boolean {
  if (clock) return width + 32 + (columnGap ?? 4) + (inline ? 0 : 4) <= room
  const e = inline ? 0 : 6
  if (room <= 0) return false
  if (quadrantTitle) return width + e <= room * 0.8 && room >= 30 + width + 6 + e
  return width + e <= room * 0.65 && room >= 64 + width + 16 + e
}

const ROW_SELECTOR =
  '.todo-main-row, .todo-child, .quadrant-title-row, .quadrant-step-title-row, .calendar-task-row, .calendar-step-title-row'
const TITLE_SELECTOR = '.todo-title-text, .quadrant-title-text, .quadrant-step-title, .calendar-task-title, .calendar-step-title'
const CACHE_LIMIT = 800

const widthCache = new Map<string, number>()
let canvasContext: CanvasRenderingContext2D | null | undefined

function context(): CanvasRenderingContext2D | null {
  if (canvasContext === undefined) canvasContext = document.createElement('canvas').getContext?.('2d') ?? null
  return canvasContext
}

/** The widest line of the text in the label's font, with its letter spacing. */
export function labelTextWidth(text: string, font: string, letterSpacing: number): number {
  const key = `${font}\u0000${letterSpacing}\u0000${text}`
  const cached = widthCache.get(key)
  if (cached !== undefined) return cached
  const ctx = context()
  let widest = 0
  for (const line of text.split('\n')) {
    let width = line.length * 8
    if (ctx) {
      ctx.font = font
      width = ctx.measureText(line).width
    }
    widest = Math.max(widest, width + letterSpacing * Math.max(0, [...line].length - 1))
  }
  if (widthCache.size >= CACHE_LIMIT) widthCache.clear()
  widthCache.set(key, widest)
  return widest
}

if (typeof document !== 'undefined') document.fonts?.addEventListener?.('loadingdone', () => widthCache.clear())

interface LabelFit {
  label: HTMLElement
  fits: () => boolean
  apply: (inline: boolean) => void
  inline: boolean
}

/** Labels of one quadrant board switch together: inline only when every one fits. */
const boards = new Map<Element, Set<LabelFit>>()

function applyBoard(board: Element): void {
  const members = boards.get(board)
  if (!members) return
  const all = [...members].every((member) => member.fits())
  for (const member of members) {
    member.inline = all
    member.apply(all)
  }
}

export interface InlineScheduleFit {
  refresh(): void
  stop(): void
}

export function inlineScheduleFit(
  label: HTMLElement,
  text: () => string,
  apply: (inline: boolean) => void,
  clock = false,
): InlineScheduleFit | null {
  const row = label.closest<HTMLElement>(ROW_SELECTOR)
  if (!row) return null
  const quadrantTitle = row.matches('.quadrant-title-row')
  const board = label.closest('.quadrant-board')
  let rowWidth = -1
  let stopped = false

  const entry: LabelFit = { label, apply, inline: false, fits }

  function fits(): boolean {
    const title = row!.querySelector<HTMLElement>(TITLE_SELECTOR)
    if (!title) return false
    const rowBox = row!.getBoundingClientRect()
    const rowStyle = getComputedStyle(row!)
    const labelStyle = getComputedStyle(label)
    const room = rowBox.right - (parseFloat(rowStyle.paddingRight) || 0) - title.getBoundingClientRect().left
    const font = `${labelStyle.fontWeight} ${labelStyle.fontSize} ${labelStyle.fontFamily}`
    const width = labelTextWidth(text(), font, parseFloat(labelStyle.letterSpacing) || 0)
    const gap = parseFloat(rowStyle.columnGap)
    return scheduleFits({
      room,
      width,
      inline: entry.inline,
      quadrantTitle,
      clock,
      columnGap: Number.isFinite(gap) ? gap : null,
    })
  }

  function evaluate(): void {
    if (stopped) return
    if (board) return applyBoard(board)
    entry.inline = fits()
    apply(entry.inline)
  }

  const frame = frameTask(evaluate)
  const sizes =
    typeof ResizeObserver === 'undefined'
      ? null
      : new ResizeObserver((entries) => {
          const rowEntry = entries.find((item) => item.target === row)
          const titleChanged = entries.some((item) => item.target !== row)
          if (rowEntry && !titleChanged) {
            const width = rowEntry.contentRect.width
            if (Math.abs(width - rowWidth) < 0.5) return
            rowWidth = width
          }
          frame.request()
        })
  sizes?.observe(row)
  const title = row.querySelector(TITLE_SELECTOR)
  if (title) sizes?.observe(title)
  const request = () => frame.request()
  window.addEventListener('resize', request)
  window.addEventListener(READING_LAYOUT_EVENT, request)
  document.fonts?.addEventListener?.('loadingdone', request)
  if (board) {
    if (!boards.has(board)) boards.set(board, new Set())
    boards.get(board)!.add(entry)
  }
  queueMicrotask(evaluate)

  return {
    refresh: request,
    stop() {
      stopped = true
      frame.cancel()
      sizes?.disconnect()
      window.removeEventListener('resize', request)
      window.removeEventListener(READING_LAYOUT_EVENT, request)
      document.fonts?.removeEventListener?.('loadingdone', request)
      if (board) {
        const members = boards.get(board)
        members?.delete(entry)
        if (members?.size === 0) boards.delete(board)
      }
    },
  }
}
