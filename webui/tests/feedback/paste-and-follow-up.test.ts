// Which pasted images a report takes, and when a follow-up may be sent under which key.
import { describe, expect, it } from 'vitest'
import { insertPastedText, takePastedImages } from '../../src/feedback/paste'
import { followUpAllowed, followUpKey } from '../../src/feedback/follow-up'

const file = (name: string, type: string, size = 10) => new File([new Uint8Array(size)], name, { type })
const png = (name = 'a.png', size = 10) => file(name, 'image/png', size)

describe('pasted images', () => {
  it.each([
    ['a fourth image', [png('1.png'), png('2.png'), png('3.png'), png('4.png')], 0, ['1.png', '2.png', '3.png'], '最多粘贴 3 张图片，请先移除不需要的图片'],
    ['room for one more', [png('1.png'), png('2.png')], 2, ['1.png'], '最多粘贴 3 张图片，请先移除不需要的图片'],
    ['a GIF among others', [png('1.png'), file('x.gif', 'image/gif'), file('2.jpg', 'image/jpeg')], 0, ['1.png', '2.jpg'], '仅支持 PNG、JPG 和 WebP 图片'],
    ['an empty image', [png('empty.png', 0)], 0, [], '图片内容为空，请重新复制'],
    ['an image over 2 MB', [png('big.png', 2_097_153)], 0, [], 'big.png 超过 2 MB'],
    ['an unnamed image over 2 MB', [png('', 2_097_153)], 0, [], '图片 超过 2 MB'],
    ['an image of exactly 2 MB', [png('full.png', 2_097_152)], 0, ['full.png'], ''],
    ['unnamed images', [file('', 'image/jpeg'), file('', 'image/webp'), file('', 'image/png')], 0, ['截图.jpg', '截图.webp', '截图.png'], ''],
  ])('%s', (_case, files, attached, names, refusal) => {
    const outcome = takePastedImages(files, attached)
    expect(outcome.accepted.map((image) => image.name)).toEqual(names)
    expect(outcome.refusal).toBe(refusal)
  })

  it.each([
    ['fits', 'ab', 0, 0, 'xy', 5, 'xyab', 2],
    ['is cut to the room left', 'abcd', 2, 2, 'xyz', 5, 'abxcd', 3],
    ['replaces the selection', 'abcd', 1, 3, 'xyz', 5, 'axyzd', 4],
    ['finds no room', 'abcde', 5, 5, 'xyz', 5, 'abcde', 5],
  ])('pasted text %s', (_case, value, start, end, text, limit, result, caret) => {
    expect(insertPastedText(value, start, end, text, limit)).toEqual({ value: result, caret })
  })
})

describe('follow-ups', () => {
  it.each([
    ['one character without an image', 'a', 0, false],
    ['one character with an image', 'a', 1, true],
    ['only an image', '   ', 1, true],
    ['two characters', ' ab ', 0, true],
    ['1,000 characters', 'x'.repeat(1000), 0, true],
    ['1,001 characters', 'x'.repeat(1001), 1, false],
  ])('%s', (_case, text, images, allowed) => {
    expect(followUpAllowed(text, images)).toBe(allowed)
  })

  it('keeps its idempotency key while the words and images stay the same', () => {
    let n = 0
    const uuid = () => `key-${++n}`
    const first = followUpKey(null, '补充内容', ['i1'], uuid)
    expect(followUpKey(first, ' 补充内容 ', ['i1'], uuid)).toBe(first)
    expect(followUpKey(first, '补充内容', ['i1', 'i2'], uuid).key).toBe('key-2')
    expect(followUpKey(first, '改过了', ['i1'], uuid).key).toBe('key-3')
  })
})
