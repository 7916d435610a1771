// Computes the Beijing-time day of two solar terms for 1900–2049 and writes them as a table for
// the lunar calendar: 清明 (the Sun's apparent longitude reaches 15°) and 冬至 (270°).
//
// The Sun's position comes from the abridged VSOP87 series for the Earth as published in Meeus,
// "Astronomical Algorithms" (chapters 25 and 32, appendix III), with the FK5 correction, nutation in
// longitude and aberration; ΔT from the Espenak–Meeus polynomials. That is good to about a second of
// arc, a minute of time at worst, far below a day boundary except for an instant within that minute
// of midnight, which the run reports: 1951's 冬至 comes seconds after midnight of December 23 and
// 2021's under a minute before that of December 22.
//
// Usage: node scripts/solar-terms.mjs          (rewrites src/model/lunar/solar-term-days.ts)
//        node scripts/solar-terms.mjs --check  (exit 1 when the committed table differs)
import { readFileSync, writeFileSync } from 'node:fs'
import { fileURLToPath } from 'node:url'

const FIRST_YEAR = 1900
const LAST_YEAR = 2049
const OUTPUT_PATH = '../src/model/lunar/solar-term-days.ts'

// Earth's heliocentric longitude, VSOP87 series L0..L5 (amplitude ×1e-8 rad, phase rad, frequency rad per millennium).
const L = [
  [
    [175347046, 0, 0], [3341656, 4.6692568, 6283.07585], [34894, 4.6261, 12566.1517], [3497, 2.7441, 5753.3849],
    [3418, 2.8289, 3.5231], [3136, 3.6277, 77713.7715], [2676, 4.4181, 7860.4194], [2343, 6.1352, 3930.2097],
    [1324, 0.7425, 11506.7698], [1273, 2.0371, 529.691], [1199, 1.1096, 1577.3435], [990, 5.233, 5884.927],
    [902, 2.045, 26.298], [857, 3.508, 398.149], [780, 1.179, 5223.694], [753, 2.533, 5507.553],
    [505, 4.583, 18849.228], [492, 4.205, 775.523], [357, 2.92, 0.067], [317, 5.849, 11790.629],
    [284, 1.899, 796.298], [271, 0.315, 10977.079], [243, 0.345, 5486.778], [206, 4.806, 2544.314],
    [205, 1.869, 5573.143], [202, 2.458, 6069.777], [156, 0.833, 213.299], [132, 3.411, 2942.463],
    [126, 1.083, 20.775], [115, 0.645, 0.98], [103, 0.636, 4694.003], [102, 0.976, 15720.839],
    [102, 4.267, 7.114], [99, 6.21, 2146.17], [98, 0.68, 155.42], [86, 5.98, 161000.69],
    [85, 1.3, 6275.96], [85, 3.67, 71430.7], [80, 1.81, 17260.15], [79, 3.04, 12036.46],
    [75, 1.76, 5088.63], [74, 3.5, 3154.69], [74, 4.68, 801.82], [70, 0.83, 9437.76],
    [62, 3.98, 8827.39], [61, 1.82, 7084.9], [57, 2.78, 6286.6], [56, 4.39, 14143.5],
    [56, 3.47, 6279.55], [52, 0.19, 12139.55], [52, 1.33, 1748.02], [51, 0.28, 5856.48],
    [49, 0.49, 1194.45], [41, 5.37, 8429.24], [41, 2.4, 19651.05], [39, 6.17, 10447.39],
    [37, 6.04, 10213.29], [37, 2.57, 1059.38], [36, 1.71, 2352.87], [36, 1.78, 6812.77],
    [33, 0.59, 17789.85], [30, 0.44, 83996.85], [30, 2.74, 1349.87], [25, 3.16, 4690.48],
  ],
  [
    [628331966747, 0, 0], [206059, 2.678235, 6283.07585], [4303, 2.6351, 12566.1517], [425, 1.59, 3.523],
    [119, 5.796, 26.298], [109, 2.966, 1577.344], [93, 2.59, 18849.23], [72, 1.14, 529.69],
    [68, 1.87, 398.15], [67, 4.41, 5507.55], [59, 2.89, 5223.69], [56, 2.17, 155.42],
    [45, 0.4, 796.3], [36, 0.47, 775.52], [29, 2.65, 7.11], [21, 5.34, 0.98],
    [19, 1.85, 5486.78], [19, 4.97, 213.3], [17, 2.99, 6275.96], [16, 0.03, 2544.31],
    [16, 1.43, 2146.17], [15, 1.21, 10977.08], [12, 2.83, 1748.02], [12, 3.26, 5088.63],
    [12, 5.27, 1194.45], [12, 2.08, 4694], [11, 0.77, 553.57], [10, 1.3, 6286.6],
    [10, 4.24, 1349.87], [9, 2.7, 242.73], [9, 5.64, 951.72], [8, 5.3, 2352.87],
    [6, 2.65, 9437.76], [6, 4.67, 4690.48],
  ],
  [
    [52919, 0, 0], [8720, 1.0721, 6283.0758], [309, 0.867, 12566.152], [27, 0.05, 3.52],
    [16, 5.19, 26.3], [16, 3.68, 155.42], [10, 0.76, 18849.23], [9, 2.06, 77713.77],
    [7, 0.83, 775.52], [5, 4.66, 1577.34], [4, 1.03, 7.11], [4, 3.44, 5573.14],
    [3, 5.14, 796.3], [3, 6.05, 5507.55], [3, 1.19, 242.73], [3, 6.12, 529.69],
    [3, 0.31, 398.15], [3, 2.28, 553.57], [2, 4.38, 5223.69], [2, 3.75, 0.98],
  ],
  [[289, 5.844, 6283.076], [35, 0, 0], [17, 5.49, 12566.15], [3, 5.2, 155.42], [1, 4.72, 3.52], [1, 5.3, 18849.23], [1, 5.97, 242.73]],
  [[114, 3.142, 0], [8, 4.13, 6283.08], [1, 3.84, 12566.15]],
  [[1, 3.14, 0]],
]

// Earth's heliocentric latitude, series B0..B1 (same units); it only enters the FK5 correction's scale.
const B = [
  [[280, 3.199, 84334.662], [102, 5.422, 5507.553], [80, 3.88, 5223.69], [44, 3.7, 2352.87], [32, 4, 1577.34]],
  [[9, 3.9, 5507.55], [6, 1.73, 5223.69]],
]

// Earth–Sun distance, series R0..R1 (same units, AU), for the aberration.
const R = [
  [
    [100013989, 0, 0], [1670700, 3.0984635, 6283.07585], [13956, 3.05525, 12566.1517], [3084, 5.1985, 77713.7715],
    [1628, 1.1739, 5753.3849], [1576, 2.8469, 7860.4194], [925, 5.453, 11506.77], [542, 4.564, 3930.21],
    [472, 3.661, 5884.927], [346, 0.964, 5507.553], [329, 5.9, 5223.694], [307, 0.299, 5573.143],
    [243, 4.273, 11790.629], [212, 5.847, 1577.344], [186, 5.022, 10977.079], [175, 3.012, 18849.228],
    [110, 5.055, 5486.778], [98, 0.89, 6069.78], [86, 5.69, 15720.84], [86, 1.27, 161000.69],
  ],
  [[103019, 1.10749, 6283.07585], [1721, 1.0644, 12566.1517], [702, 3.142, 0], [32, 1.02, 18849.23], [31, 2.84, 5507.55]],
]

const DEG = Math.PI / 180

function series(terms, tau) {
  let total = 0
  let power = 1
  for (const group of terms) {
    let sum = 0
    for (const [a, b, c] of group) sum += a * Math.cos(b + c * tau)
    total += sum * power
    power *= tau
  }
  return total / 1e8
}

/** Apparent geocentric longitude of the Sun in degrees [0, 360) at a Julian ephemeris day. */
export function apparentSolarLongitude(jde) {
  const t = (jde - 2451545) / 36525
  const tau = t / 10
  const earthL = series(L, tau)
  const earthB = series(B, tau)
  const radius = series(R, tau)
  let sunL = earthL / DEG + 180
  const sunB = -earthB / DEG
  // Conversion from the dynamical ecliptic to FK5.
  const lPrime = (sunL - 1.397 * t - 0.00031 * t * t) * DEG
  sunL += -0.09033 / 3600 + (0.03916 / 3600) * (Math.cos(lPrime) + Math.sin(lPrime)) * Math.tan(sunB * DEG)
  // Nutation in longitude (largest terms) and aberration.
  const omega = (125.04452 - 1934.136261 * t) * DEG
  const meanSun = (280.4665 + 36000.7698 * t) * DEG
  const meanMoon = (218.3165 + 481267.8813 * t) * DEG
  const nutation = (-17.2 * Math.sin(omega) - 1.32 * Math.sin(2 * meanSun) - 0.23 * Math.sin(2 * meanMoon) + 0.21 * Math.sin(2 * omega)) / 3600
  const aberration = -20.4898 / 3600 / radius
  const lambda = sunL + nutation + aberration
  return ((lambda % 360) + 360) % 360
}

/** ΔT = TT − UT in seconds (Espenak–Meeus polynomials, 1900–2050). */
export function deltaT(year) {
  if (year < 1920) {
    const t = year - 1900
    return -2.79 + 1.494119 * t - 0.0598939 * t ** 2 + 0.0061966 * t ** 3 - 0.000197 * t ** 4
  }
  if (year < 1941) {
    const t = year - 1920
    return 21.2 + 0.84493 * t - 0.0761 * t ** 2 + 0.0020936 * t ** 3
  }
  if (year < 1961) {
    const t = year - 1950
    return 29.07 + 0.407 * t - t ** 2 / 233 + t ** 3 / 2547
  }
  if (year < 1986) {
    const t = year - 1975
    return 45.45 + 1.067 * t - t ** 2 / 260 - t ** 3 / 718
  }
  if (year < 2005) {
    const t = year - 2000
    return 63.86 + 0.3345 * t - 0.060374 * t ** 2 + 0.0017275 * t ** 3 + 0.000651814 * t ** 4 + 0.00002373599 * t ** 5
  }
  const t = year - 2000
  return 62.92 + 0.32217 * t + 0.005589 * t ** 2
}

/** Julian day of 00:00 UT of a Gregorian date. */
function julianDay(year, month, day) {
  return Date.UTC(year, month - 1, day) / 86_400_000 + 2440587.5
}

/** The moment (Julian day, UT) the Sun's apparent longitude reaches `degrees`, searched near a guess. */
export function solarTermMoment(year, degrees, guessMonth, guessDay) {
  let jde = julianDay(year, guessMonth, guessDay)
  for (let i = 0; i < 50; i += 1) {
    let diff = degrees - apparentSolarLongitude(jde)
    diff = ((diff + 540) % 360) - 180
    // The Sun moves about 0.9856° a day.
    const step = diff / 0.98564736
    jde += step
    if (Math.abs(step) < 1e-7) break
  }
  return jde - deltaT(year) / 86_400
}

/** Beijing-time (UTC+8) calendar day of a Julian day (UT), with the minutes from the nearest midnight. */
export function beijingDay(jdUt) {
  const ms = (jdUt - 2440587.5) * 86_400_000 + 8 * 3_600_000
  const d = new Date(ms)
  const minutesIntoDay = d.getUTCHours() * 60 + d.getUTCMinutes() + d.getUTCSeconds() / 60
  return { month: d.getUTCMonth() + 1, day: d.getUTCDate(), margin: Math.min(minutesIntoDay, 1440 - minutesIntoDay) }
}

// Each term's day is stored as one digit: the day of the month less `base`.
export const TERMS = [
  { name: 'qingming', longitude: 15, month: 4, guessDay: 5, base: 0 },
  { name: 'dongzhi', longitude: 270, month: 12, guessDay: 22, base: 20 },
]

export function computeTable() {
  const table = {}
  const close = []
  for (const term of TERMS) {
    let digits = ''
    for (let year = FIRST_YEAR; year <= LAST_YEAR; year += 1) {
      const day = beijingDay(solarTermMoment(year, term.longitude, term.month, term.guessDay))
      const digit = day.day - term.base
      if (day.month !== term.month || digit < 0 || digit > 9) throw new Error(`${term.name} ${year} falls outside its digit range`)
      digits += String(digit)
      if (day.margin < 10) close.push(`${term.name} ${year}: ${day.margin.toFixed(1)} min from midnight`)
    }
    table[term.name] = digits
  }
  return { table, close }
}

function render(table) {
  return `// Generated by scripts/solar-terms.mjs from a solar ephemeris; do not edit by hand.
// Beijing-time day of the month of two solar terms, one digit per year from ${FIRST_YEAR} to ${LAST_YEAR}:
// 清明 in April and 冬至 in December (the last digit of the day).

export const SOLAR_TERM_FIRST_YEAR = ${FIRST_YEAR}

/** 清明: April 4, 5 or 6. */
export const QINGMING_APRIL_DAYS = '${table.qingming}'

/** 冬至: December 21, 22 or 23 (stored as 1, 2, 3). */
export const DONGZHI_DECEMBER_DAYS = '${table.dongzhi}'
`
}

const isMain = import.meta.url.startsWith('file:') && fileURLToPath(import.meta.url) === process.argv[1]
if (isMain) {
  const output = fileURLToPath(new URL(OUTPUT_PATH, import.meta.url))
  const { table, close } = computeTable()
  for (const line of close) console.log(line)
  const text = render(table)
  if (process.argv.includes('--check')) {
    const current = readFileSync(output, 'utf8')
    if (current !== text) {
      console.error('solar-term-days.ts differs from the ephemeris')
      process.exit(1)
    }
    console.log('solar-term-days.ts matches the ephemeris')
  } else {
    writeFileSync(output, text)
    console.log(`wrote ${output}`)
  }
}
