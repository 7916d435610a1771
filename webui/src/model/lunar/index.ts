// The Chinese lunar calendar of 1900–2049, its festivals and the per-day records date grids show.
export * from './conversion'
export * from './festivals'
export * from './day-info'
export { isLunarYearInRange, leapMonthOf, LUNAR_FIRST_YEAR, LUNAR_LAST_YEAR } from './year-table'
