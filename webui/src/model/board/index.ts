// The board views of the main panel as pure functions: scope state, the scope's to-dos and lists,
// the week and month grids, the header texts and the review of overdue to-dos.
export * from './view-state'
export * from './scope'
export * from './lists'
export * from './grids'
export * from './header'
export * from './overdue'
export * from './scope-actions'
export * from './day-memo'
export * from './week-days'
