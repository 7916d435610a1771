// Rules of the schedule, reminder, repeat, date and tag pickers: pure functions over their values.
export * from './types'
export * from './date-grid'
export * from './date-field'
export * from './schedule-form'
export * from './reminder-form'
export * from './reminder-cycle'
export * from './custom-repeat-form'
export * from './tag-selector'
