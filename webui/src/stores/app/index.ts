// The `app` store as the rest of the web UI imports it.

export * from './store'
export * from './save-timing'
export { LOCAL_SAVED_EVENT, SAVED_BROADCAST, CLOUD_SYNC_DIRTY_EVENT } from './announce'
export { SNAPSHOT_UNREADABLE_MESSAGE } from './snapshot-documents'
export { SaveCopier } from './save-copy'
