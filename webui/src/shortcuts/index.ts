// Keyboard shortcuts: the table, validation, the user's bindings and the in-app remapping.

export * from './table'
export * from './validation'
export * from './key-events'
export * from './bindings'
export * from './in-app'
export * from './text-entry'
