// Store actions as plain functions over the snapshot: each changes only the records it concerns,
// in place, and returns whether it changed anything and whether the change is saved at once.
export * from './context'
export * from './completion'
export * from './fired-reminders'
export * from './occurrences'
export * from './reminder-times'
export * from './series-edit'
export * from './steps'
export * from './tags-pins'
export * from './todos'
