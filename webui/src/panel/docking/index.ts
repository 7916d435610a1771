// The docking controller of the main window's page.

export * from './types'
export { currentDockingController } from './current'
export { createDockingController, EXPAND_TIMEOUT_MESSAGE, RAIL_WIDTH_BUSY_MESSAGE } from './controller'
