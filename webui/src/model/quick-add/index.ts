// The quick-add card's rules: hand-set values over recognised ones, the summary line, the recent
// preset and the window's height.
export * from './choices'
export * from './summary'
export * from './recent-preset'
export * from './window-height'
