// The usage report: what is sent on which platform, and the timing of reports.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createUsageReportScheduler, usageReportBody, type UsageSubject } from '../../src/account/usage-report'

describe('usage report body', () => {
  const info = (platform: string) => ({ version: '1.0.33', platform, arch: 'x86_64' })
  it.each([
    [info('macos'), 'warm-order', { version: '1.0.33', platform: 'macos', arch: 'x86_64', themeId: 'warm-order' }],
    [info('windows'), 'dark-heal', { version: '1.0.33', platform: 'windows', arch: 'x86_64', themeId: 'dark-heal' }],
    [info('linux'), 'warm-order', null],
    [info('macos'), 'my-own-theme', null],
    [null, 'warm-order', null],
  ])('%j with %s', (runtime, themeId, expected) => expect(usageReportBody(runtime, themeId)).toEqual(expected))
})

describe('usage report timing', () => {
  beforeEach(() => vi.useFakeTimers())
  afterEach(() => vi.useRealTimers())

  const subject = (themeId: string): UsageSubject => ({ userId: 'u1', themeId })

  it('reports 2 s after the last change, restarting on each change', async () => {
    const sent: string[] = []
    const scheduler = createUsageReportScheduler(async (s) => void sent.push(s.themeId))
    scheduler.note(subject('a'))
    await vi.advanceTimersByTimeAsync(1500)
    scheduler.note(subject('b'))
    await vi.advanceTimersByTimeAsync(1999)
    expect(sent).toEqual([])
    await vi.advanceTimersByTimeAsync(1)
    expect(sent).toEqual(['b'])
  })

  it('runs one report at a time and schedules another for a change seen meanwhile', async () => {
    const sent: string[] = []
    let finish: () => void = () => {}
    const scheduler = createUsageReportScheduler(
      (s) =>
        new Promise<void>((resolve) => {
          sent.push(s.themeId)
          finish = resolve
        }),
    )
    scheduler.note(subject('a'))
    await vi.advanceTimersByTimeAsync(2000)
    scheduler.note(subject('b'))
    await vi.advanceTimersByTimeAsync(5000)
    expect(sent).toEqual(['a'])
    finish()
    await vi.advanceTimersByTimeAsync(2000)
    expect(sent).toEqual(['a', 'b'])
  })

  it('sends nothing while reports are not allowed and ignores failures', async () => {
    const report = vi.fn().mockRejectedValue(new Error('offline'))
    const scheduler = createUsageReportScheduler(report)
    scheduler.note(subject('a'))
    scheduler.note(null)
    await vi.advanceTimersByTimeAsync(5000)
    expect(report).not.toHaveBeenCalled()
    scheduler.note(subject('a'))
    await vi.advanceTimersByTimeAsync(2000)
    expect(report).toHaveBeenCalledTimes(1)
    scheduler.note(subject('b'))
    scheduler.dispose()
    await vi.advanceTimersByTimeAsync(5000)
    expect(report).toHaveBeenCalledTimes(1)
  })
})
