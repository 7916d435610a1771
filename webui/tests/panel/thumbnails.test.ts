// Thumbnails of the list's image strips: the size they are scaled to, and no more than two made at
// a time across every strip.

import { describe, expect, it } from 'vitest'
import { createLimiter, fitWithin } from '../../src/panel/board/thumbnails'

describe('the thumbnail size', () => {
  it.each([
    [[1920, 1080], [384, 216]],
    [[600, 1200], [144, 288]],
    [[300, 200], [300, 200]],
    [[384, 288], [384, 288]],
    [[4000, 3], [384, 1]],
    [[0, 100], [0, 0]],
  ])('%j fits into 384 × 288 as %j, never enlarged', ([width, height], expected) => {
    const size = fitWithin(width!, height!)
    expect([size.width, size.height]).toEqual(expected)
  })
})

describe('making thumbnails', () => {
  it('runs at most two at a time, in the order asked, and goes on after a failure', async () => {
    const limiter = createLimiter(2)
    const started: number[] = []
    const finish: (() => void)[] = []
    const fail: (() => void)[] = []
    const results = [1, 2, 3, 4].map((n) =>
      limiter
        .run(
          () =>
            new Promise<number>((resolve, reject) => {
              started.push(n)
              finish[n] = () => resolve(n)
              fail[n] = () => reject(new Error(`bad ${n}`))
            }),
        )
        .catch((error: Error) => error.message),
    )
    await Promise.resolve()
    expect(started).toEqual([1, 2])
    expect(limiter.queued()).toBe(2)
    fail[1]!()
    await new Promise((resolve) => setTimeout(resolve, 0))
    expect(started).toEqual([1, 2, 3])
    finish[2]!()
    finish[3]!()
    await new Promise((resolve) => setTimeout(resolve, 0))
    finish[4]!()
    expect(await Promise.all(results)).toEqual(['bad 1', 2, 3, 4])
    expect(limiter.active()).toBe(0)
  })
})
