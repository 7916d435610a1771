// The command bridge as the rest of the web UI imports it.

export * from './native'
export * from './timeout'
export * from './platform'
export * from './account-data'
export * from './secure-storage'
export * from './system'
export * from './lifecycle'
export * from './secondary-windows'
export * from './main-window'
export * from './note-window'
export * from './shell-operations'
export * from './snapshot'
