import { describe, expect, it } from 'vitest'
import { evaluateMath, evaluateUnits, UNIT_ROWS } from '../../src/model/math'

describe('evaluateMath', () => {
  it.each([
    ['1+2*3', '=7'],
    ['50%', '=0.5'],
    ['42', null],
    ['1/0', null],
    ['5%0', null],
    ['(1+2)*3', '=9'],
    ['1 + 2', '=3'],
    ['-2^2', '=-4'],
    ['2^-1', '=0.5'],
    ['2**3**2', '=512'],
    ['10%3', '=1'],
    ['10%(2+1)', '=1'],
    ['200*15%', '=30'],
    ['5%+10%3', null],
    ['0.1+0.2', '=0.3'],
    ['1/3', '=0.333333333333'],
    ['2/3*3', '=2'],
    ['1e3+1', '=1001'],
    ['999999999999999+1', '=1000000000000000'],
    ['1000000000000001+0', null],
    ['1e15*10', null],
    ['(-8)^(1/3)', null],
    ['3×4', '=12'],
    ['8÷2', '=4'],
    ['（1＋1）＊2', null],
    ['（1+1）＊2', '=4'],
    ['9−4', '=5'],
    ['50％', '=0.5'],
    ['2024-1-1', null],
    ['2024/1/1', null],
    ['2024.01.01', null],
    ['1 2', null],
    ['1+', null],
    ['()', null],
    ['-5', null],
    ['', null],
    ['   ', null],
    ['e+1', null],
  ])('%s gives %s', (line, expected) => {
    expect(evaluateMath(line)).toBe(expected)
  })

  it('refuses a line of more than 100 characters, more than 80 tokens or 20 nested levels', () => {
    expect(evaluateMath(`${'1+'.repeat(39)}1`)).toBe('=40')
    expect(evaluateMath(`${'1+'.repeat(40)}1`)).toBeNull()
    expect(evaluateMath(`${'1'.repeat(99)}+`)).toBeNull()
    expect(evaluateMath(`${'('.repeat(20)}1+1${')'.repeat(20)}`)).toBe('=2')
    expect(evaluateMath(`${'('.repeat(21)}1+1${')'.repeat(21)}`)).toBeNull()
  })

  it('never runs the line as script', () => {
    expect(evaluateMath('alert(1)+1')).toBeNull()
    expect(evaluateMath('constructor+1')).toBeNull()
  })
})

describe('evaluateUnits', () => {
  it.each([
    ['3kg+500g', '=3.5千克'],
    ['500g+3kg', '=3500克'],
    ['2m*3m', '=6平方米'],
    ['8折', '=0.8'],
    ['100元*8折', '=80元'],
    ['100元*20%', '=20元'],
    ['100元/2kg', '=50元/千克'],
    ['10元/个/天', '=10元/(个·天)'],
    ['6平方米/2m', '=3米'],
    ['2m*3m*4m', '=24米^3'],
    ['2小时+30分钟', '=2.5小时'],
    ['1天-3小时', '=0.875天'],
    ['3斤+2两', '=3.2斤'],
    ['1公里+500米', '=1.5千米'],
    ['2亩+1公顷', '=17亩'],
    ['1L+500ml', '=1.5升'],
    ['2万元+5000元', '=2.5万元'],
    ['1元+5角+3分', '=1.53元'],
    ['3个+2个', '=5个'],
    ['3kg/500g', '=6'],
    ['kg*3', '=3千克'],
    ['2 kg + 1 kg', '=3千克'],
    ['3kg+2m', null],
    ['3个+2件', null],
    ['3kg%', null],
    ['11折', null],
    ['-1折', null],
    ['3kg', null],
    ['5/2', null],
    ['1元/0', null],
    ['买牛奶', null],
    ['1000000000000吨*10000', null],
    ['1000000000000吨*1000', '=1000000000000000吨'],
  ])('%s gives %s', (line, expected) => {
    expect(evaluateUnits(line)).toBe(expected)
    if (/[^\d.eE+\-*/%^()\s]/.test(line)) expect(evaluateMath(line)).toBe(expected)
  })

  it('shows a sum of one unit in its display name, for every alias of the 27 rows', () => {
    expect(UNIT_ROWS.filter((row) => !row.dimension.startsWith('count:'))).toHaveLength(26)
    for (const row of UNIT_ROWS) {
      for (const alias of row.aliases) expect(evaluateUnits(`1${alias}+1${alias}`)).toBe(`=2${row.aliases[0]}`)
    }
  })

  it.each([
    ['吨', 'g', '=1000000'],
    ['公斤', 'g', '=1000'],
    ['斤', '克', '=500'],
    ['两', 'g', '=50'],
    ['mg', 'g', '=0.001'],
    ['cm', 'm', '=0.01'],
    ['毫米', '米', '=0.001'],
    ['公里', 'm', '=1000'],
    ['㎡', '平米', '=1'],
    ['cm²', 'm²', '=0.0001'],
    ['亩', '平方米', '=666.666666667'],
    ['公顷', '平方米', '=10000'],
    ['方', 'm3', '=1'],
    ['L', 'm³', '=0.001'],
    ['mL', '立方米', '=0.000001'],
    ['cm³', 'ml', '=1'],
    ['人民币', '元', '=1'],
    ['万元', '¥', '=10000'],
    ['角', '￥', '=0.1'],
    ['分', '元', '=0.01'],
    ['h', '秒', '=3600'],
    ['时', 'min', '=60'],
    ['天', 's', '=86400'],
  ])('1%s over 1%s gives %s', (unit, base, ratio) => {
    expect(evaluateUnits(`1${unit}/1${base}`)).toBe(ratio)
  })

  it('keeps each counting word a dimension of its own', () => {
    const words = ['个', '件', '箱', '台', '人', '套', '袋', '张', '次']
    for (const word of words) expect(evaluateUnits(`2${word}*3`)).toBe(`=6${word}`)
    expect(evaluateUnits('1箱+1袋')).toBeNull()
  })

  it('takes the longest alias', () => {
    expect(evaluateUnits('1分钟+1分钟')).toBe('=2分钟')
    expect(evaluateUnits('1分+1分')).toBe('=2分')
    expect(evaluateUnits('1min+1m')).toBeNull()
    expect(evaluateUnits('1cm3+1m3')).toBe('=1000001立方厘米')
  })
})
