// Types of the solar-term generator's functions, for the tests that check it.
export function apparentSolarLongitude(jde: number): number
export function deltaT(year: number): number
export function solarTermMoment(year: number, degrees: number, guessMonth: number, guessDay: number): number
export function beijingDay(jdUt: number): { month: number; day: number; margin: number }
export function computeTable(): { table: { qingming: string; dongzhi: string }; close: string[] }
