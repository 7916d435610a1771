// The choices the pickers show as rows of chips.
import { WEEKDAY_NAMES } from '../date-texts'
import { WEEKDAY_ORDER } from './reminder-cycle'

export interface ChipItem<T> {
  value: T
  label: string
  /** The chip's data attribute when the value's own text would not do (booleans). */
  data?: string
}

export const WEEKDAY_CHIPS: readonly ChipItem<number>[] = WEEKDAY_ORDER.map((day) => ({ value: day, label: WEEKDAY_NAMES[day] }))

export const MONTH_CHIPS: readonly ChipItem<number>[] = Array.from({ length: 12 }, (_, i) => ({ value: i + 1, label: `${i + 1}月` }))

export const DATE_CHIPS: readonly ChipItem<number>[] = Array.from({ length: 31 }, (_, i) => ({ value: i + 1, label: String(i + 1) }))
