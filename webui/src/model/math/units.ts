// The units the calculator knows: aliases (the first is the display name), dimension and factor to
// the dimension's base unit. Each counting word is a dimension of its own.

export interface UnitRow {
  aliases: readonly string[]
  dimension: string
  factor: number
}

const COUNTING_WORDS = ['个', '件', '箱', '台', '人', '套', '袋', '张', '次']

export const UNIT_ROWS: readonly UnitRow[] = [
  { aliases: ['吨', 't'], dimension: 'mass', factor: 1_000_000 },
  { aliases: ['千克', '公斤', 'kg'], dimension: 'mass', factor: 1000 },
  { aliases: ['克', 'g'], dimension: 'mass', factor: 1 },
  { aliases: ['斤'], dimension: 'mass', factor: 500 },
  { aliases: ['两'], dimension: 'mass', factor: 50 },
  { aliases: ['毫克', 'mg'], dimension: 'mass', factor: 0.001 },
  { aliases: ['米', 'm'], dimension: 'length', factor: 1 },
  { aliases: ['厘米', 'cm'], dimension: 'length', factor: 0.01 },
  { aliases: ['毫米', 'mm'], dimension: 'length', factor: 0.001 },
  { aliases: ['千米', '公里', 'km'], dimension: 'length', factor: 1000 },
  { aliases: ['平方米', '平米', 'm²', '㎡'], dimension: 'area', factor: 1 },
  { aliases: ['平方厘米', 'cm²'], dimension: 'area', factor: 0.0001 },
  { aliases: ['亩'], dimension: 'area', factor: 2000 / 3 },
  { aliases: ['公顷'], dimension: 'area', factor: 10_000 },
  { aliases: ['立方米', '方', 'm³', 'm3'], dimension: 'volume', factor: 1 },
  { aliases: ['升', 'L', 'l'], dimension: 'volume', factor: 0.001 },
  { aliases: ['毫升', 'mL', 'ml'], dimension: 'volume', factor: 0.000001 },
  { aliases: ['立方厘米', 'cm³', 'cm3'], dimension: 'volume', factor: 0.000001 },
  { aliases: ['元', '人民币', '¥', '￥'], dimension: 'money', factor: 1 },
  { aliases: ['万元'], dimension: 'money', factor: 10_000 },
  { aliases: ['角'], dimension: 'money', factor: 0.1 },
  { aliases: ['分'], dimension: 'money', factor: 0.01 },
  { aliases: ['小时', '时', 'h'], dimension: 'time', factor: 3600 },
  { aliases: ['分钟', 'min'], dimension: 'time', factor: 60 },
  { aliases: ['秒', 's'], dimension: 'time', factor: 1 },
  { aliases: ['天'], dimension: 'time', factor: 86_400 },
  ...COUNTING_WORDS.map((word) => ({ aliases: [word], dimension: `count:${word}`, factor: 1 })),
]

/** The area unit a product of lengths is shown in. */
export const SQUARE_METRE = UNIT_ROWS.find((row) => row.dimension === 'area' && row.factor === 1) as UnitRow

/** Every alias with its row, longest first, so the longest alias wins. */
const ALIASES: readonly { alias: string; row: UnitRow }[] = UNIT_ROWS.flatMap((row) =>
  row.aliases.map((alias) => ({ alias, row })),
).sort((a, b) => b.alias.length - a.alias.length)

/** The unit whose alias starts at `at`, the longest one. */
export function readUnit(line: string, at: number): { row: UnitRow; end: number } | null {
  for (const { alias, row } of ALIASES) {
    if (line.startsWith(alias, at)) return { row, end: at + alias.length }
  }
  return null
}
