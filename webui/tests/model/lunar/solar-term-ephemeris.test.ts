import { describe, expect, it } from 'vitest'
import { apparentSolarLongitude, computeTable, solarTermMoment } from '../../../scripts/solar-terms.mjs'
import { DONGZHI_DECEMBER_DAYS, QINGMING_APRIL_DAYS } from '../../../src/model/lunar/solar-term-days'

/** A Julian day (UT) as Beijing wall-clock time, to the minute. */
function beijingMinute(jd: number): string {
  return new Date((jd - 2440587.5) * 86_400_000 + 8 * 3_600_000).toISOString().slice(0, 16)
}

describe('the solar-term ephemeris', () => {
  it("gives the Sun's apparent longitude of the textbook example within a second of arc", () => {
    // 1992 October 13.0 TD: 199°54′21.818″.
    expect(Math.abs(apparentSolarLongitude(2448908.5) - (199 + 54 / 60 + 21.818 / 3600)) * 3600).toBeLessThan(1)
  })

  it.each([
    [2024, 15, 4, '2024-04-04T15:02'],
    [2024, 270, 12, '2024-12-21T17:20'],
    [2021, 270, 12, '2021-12-21T23:59'],
  ])('puts the term of %i at %i° at the published minute', (year, degrees, month, minute) => {
    const moment = solarTermMoment(year, degrees, month, 20)
    expect(Math.abs(new Date(`${beijingMinute(moment)}Z`).getTime() - new Date(`${minute}Z`).getTime())).toBeLessThanOrEqual(60_000)
  })

  it('matches the committed day table', () => {
    const { table } = computeTable()
    expect(table.qingming).toBe(QINGMING_APRIL_DAYS)
    expect(table.dongzhi).toBe(DONGZHI_DECEMBER_DAYS)
  })
})
