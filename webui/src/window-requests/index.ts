// The requests between windows: names, payloads, the asking side and the answering side.

export * from './events'
export * from './payloads'
export * from './channel'
export * from './host'
export * from './settings-host'
export * from './migration-flush'
export * from './clients'
