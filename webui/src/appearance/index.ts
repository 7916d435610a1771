// The look of every window: theme, interface font, reading preferences and panel opacity.

import './themes.css'

export * from './theme-catalog'
export * from './theme'
export * from './fonts'
export * from './reading'
export * from './opacity'
