// Rules of the schedule, reminder, repeat, date and tag pickers: pure functions over their values.
export * from './types'
