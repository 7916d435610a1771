// Days of the new moons of 1900–2050 from the mean lunation and its periodic terms as published in
// Meeus, "Astronomical Algorithms" (chapter 49; the planetary terms, under half a minute, left out).
// Good to about a minute: an independent check that the lunar year table starts its months right.
import { deltaT } from '../../../scripts/solar-terms.mjs'

const DEG = Math.PI / 180

/** Julian ephemeris day of new moon number k (k = 0 near 2000-01-06). */
function newMoonJde(k: number): number {
  const t = k / 1236.85
  const sin = Math.sin
  const m = (2.5534 + 29.1053567 * k - 0.0000014 * t * t) * DEG
  const mp = (201.5643 + 385.81693528 * k + 0.0107582 * t * t + 0.00001238 * t ** 3) * DEG
  const f = (160.7108 + 390.67050284 * k - 0.0016118 * t * t) * DEG
  const omega = (124.7746 - 1.56375588 * k + 0.0020672 * t * t) * DEG
  const e = 1 - 0.002516 * t - 0.0000074 * t * t
  return (
    2451550.09766 + 29.530588861 * k + 0.00015437 * t * t - 0.00000015 * t ** 3 +
    -0.4072 * sin(mp) + 0.17241 * e * sin(m) + 0.01608 * sin(2 * mp) + 0.01039 * sin(2 * f) +
    0.00739 * e * sin(mp - m) - 0.00514 * e * sin(mp + m) + 0.00208 * e * e * sin(2 * m) -
    0.00111 * sin(mp - 2 * f) - 0.00057 * sin(mp + 2 * f) + 0.00056 * e * sin(2 * mp + m) -
    0.00042 * sin(3 * mp) + 0.00042 * e * sin(m + 2 * f) + 0.00038 * e * sin(m - 2 * f) -
    0.00024 * e * sin(2 * mp - m) - 0.00017 * sin(omega) - 0.00007 * sin(mp + 2 * m) +
    0.00004 * sin(2 * mp - 2 * f) + 0.00004 * sin(3 * m) + 0.00003 * sin(mp + m - 2 * f) +
    0.00003 * sin(2 * mp + 2 * f) - 0.00003 * sin(mp + m + 2 * f) + 0.00003 * sin(mp - m + 2 * f) -
    0.00002 * sin(mp - m - 2 * f) - 0.00002 * sin(3 * mp + m) + 0.00002 * sin(4 * mp)
  )
}

const BEIJING_MEAN_TIME_HOURS = 7 + 45 / 60 + 40 / 3600

/** Day numbers (days since 1970-01-01) of every new moon of 1900–2050 in Beijing time. Before 1929
 *  the calendar was reckoned on Beijing's local mean time, with older methods that do not always
 *  agree with it near midnight, so there the day on either clock counts. */
export function newMoonDayNumbers(): Set<number> {
  const days = new Set<number>()
  for (let k = -1238; k <= 631; k += 1) {
    const year = 2000 + k / 12.3685
    const ut = newMoonJde(k) - deltaT(Math.min(2049, Math.max(1900, year))) / 86_400
    const clocks = year < 1929 ? [8, BEIJING_MEAN_TIME_HOURS] : [8]
    for (const hours of clocks) days.add(Math.floor(ut - 2440587.5 + hours / 24))
  }
  return days
}
