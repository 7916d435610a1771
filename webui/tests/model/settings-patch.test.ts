// What a settings save carries and how the main window applies it.
import { describe, expect, it } from 'vitest'
import { applySettingsPatch, SETTINGS_KEYS, settingsBootstrapSnapshot, settingsDiff } from '../../src/model/settings-patch'
import type { AppSnapshot } from '../../src/model/records'

describe('SETTINGS_KEYS', () => {
  it('holds the 32 keys the settings window may change, from auto start to the end of quiet hours', () => {
    expect(SETTINGS_KEYS).toHaveLength(32)
    expect(new Set(SETTINGS_KEYS).size).toBe(32)
    expect([SETTINGS_KEYS[0], SETTINGS_KEYS[31]]).toStrictEqual(['autoStart', 'quietHoursEnd'])
  })
})

describe('settingsDiff', () => {
  it('lists exactly the allowed keys whose JSON differs, a removed key as null', () => {
    const base = { autoStart: true, uiTextColors: { primary: '#111' }, uiFontSize: 13, themeId: 'a', quietHoursStart: '22:00' }
    const next = { autoStart: true, uiTextColors: { primary: '#222' }, uiFontSize: 14, themeId: 'b', reminderSoundId: 'bell' }
    expect(settingsDiff(base, next)).toStrictEqual({
      reminderSoundId: 'bell',
      uiFontSize: 14,
      uiTextColors: { primary: '#222' },
      quietHoursStart: null,
    })
    expect(settingsDiff(base, structuredClone(base))).toStrictEqual({})
  })
})

describe('applySettingsPatch', () => {
  it('stores values, removes keys sent as null, and always leaves the scale at 100 and no enhanced contrast', () => {
    const settings: Record<string, unknown> = { autoStart: true, reminderSoundId: 'bell', uiScalePercent: 120, uiContrast: 'theme' }
    applySettingsPatch(settings, { autoStart: false, reminderSoundId: null, uiScalePercent: 150, uiContrast: 'enhanced' })
    expect(settings).toStrictEqual({ autoStart: false, uiScalePercent: 100, uiContrast: 'theme' })
  })

  it('refuses a patch with one key outside the list as a whole', () => {
    const settings: Record<string, unknown> = { autoStart: true, dockMode: 'rail' }
    expect(() => applySettingsPatch(settings, { autoStart: false, dockMode: 'float' })).toThrow('设置更新包含不允许的字段')
    expect(settings).toStrictEqual({ autoStart: true, dockMode: 'rail' })
  })
})

describe('settingsBootstrapSnapshot', () => {
  it('empties note, legacy note, remark and sub-task remark texts and leaves the original alone', () => {
    const snapshot = {
      categories: [{ id: 'c', content: '私密便签' }],
      notes: [{ id: 'n', content: '旧便签' }],
      todos: [{ id: 't', title: '开会', notes: '备注', steps: [{ id: 's', title: '带电脑', notes: '子备注' }] }],
      tags: [{ id: 'g', name: '工作' }],
      settings: { autoStart: true },
    } as unknown as AppSnapshot
    const copy = settingsBootstrapSnapshot(snapshot)
    expect(JSON.stringify(copy)).not.toMatch(/私密便签|旧便签|备注/)
    expect(copy.todos[0]).toMatchObject({ title: '开会', steps: [{ title: '带电脑' }] })
    expect(copy.tags).toStrictEqual(snapshot.tags)
    expect(snapshot.todos[0]!.steps[0]!.notes).toBe('子备注')
  })
})
