// Repeat rules of to-dos: rule values and labels, custom rules, next occurrence days, series
// content versions, occurrence projection and the copies made for a new occurrence.
export * from './types'
export * from './rule-options'
export * from './custom-rule'
export * from './next-date'
export * from './series'
export * from './step-copies'
export * from './occurrences'
