// The usage guide: its chapters in order, the bindings it shows, which pictures go beside a step and
// how they are framed, and the page's keys (the find first, then the page).

import { enableAutoUnmount, mount } from '@vue/test-utils'
import { afterEach, describe, expect, it } from 'vitest'
import { nextTick } from 'vue'
import { chapterNumeral, guideChapters } from '../../../src/panel/guide/chapters'
import type { GuideTopic } from '../../../src/panel/guide/guide-types'
import { PICTURE_NAMES } from '../../../src/panel/guide/picture-catalog'
import { pictureFiles, topicPictures } from '../../../src/panel/guide/picture-files'
import { pictureAlt, pictureFrame, pictureNote } from '../../../src/panel/guide/picture-frame'
import recorded from '../../../src/panel/guide/pictures/pictures.json'
import GuideStepImage from '../../../src/panel/guide/GuideStepImage.vue'
import UsageGuideDialog from '../../../src/panel/guide/UsageGuideDialog.vue'
import { requestUsageGuideFind } from '../../../src/panel/guide/find-request'

const keys = { showPanel: 'Ctrl+Alt+P', quickAdd: 'Ctrl+Shift+Enter', hidePanel: 'Ctrl+Shift+H', search: 'Ctrl+K', save: 'Ctrl+S' }

// Unmounting stops the find bar's delayed re-searches, which would otherwise run after the page is gone.
enableAutoUnmount(afterEach)

afterEach(() => {
  document.body.innerHTML = ''
})

describe('the chapters', () => {
  it('come in their fixed order, numbered 一 to 十一', () => {
    const chapters = guideChapters(keys)
    expect(chapters.map((chapter, index) => `${chapterNumeral(index)}、${chapter.title}`)).toEqual([
      '一、常用入口与阅读说明',
      '二、展开、收起与屏幕贴边',
      '三、便签页签：浏览、排序与收纳',
      '四、个性化：把Pemblor调成顺手的样子',
      '五、待办列表、清单与子任务',
      '六、普通便签与时间轴便签',
      '七、日历与四象限',
      '八、提醒与消息中心',
      '九、检索、导出与本机数据',
      '十、启动、快捷键与找回面板',
      '十一、账号、反馈与检查更新',
    ])
    const titles = chapters.flatMap((chapter) => chapter.items.map((topic) => topic.title))
    for (const title of ['先找到常用入口', '查找使用说明中的功能', '第一次贴边：按这四步操作', '拖动调整页签宽度', '四象限：整理轻重缓急', '循环提醒：按日期或间隔提醒', '常用快捷键'])
      expect(titles).toContain(title)
    expect(new Set(titles).size).toBe(titles.length)
  })

  it('shows the user\'s current bindings in the shortcut topic', () => {
    const topic = guideChapters(keys).flatMap((chapter) => chapter.items).find((item) => item.title === '常用快捷键')!
    expect(topic.choices?.map((choice) => choice.text)).toEqual(['Ctrl+Alt+P', 'Ctrl+Shift+Enter', 'Ctrl+Shift+H', 'Ctrl+K', 'Ctrl+S'])
  })
})

describe('pictures beside the steps', () => {
  const facts = { width: 480, height: 680 }
  const files = (...names: string[]) =>
    pictureFiles(Object.fromEntries(names.map((name) => [`./pictures/${name}.webp`, `/assets/${name}.webp`])), Object.fromEntries(names.map((name) => [name, facts])))
  const topic = (title: string, labels: string[]): GuideTopic => ({ title, entry: '入口路径', steps: labels.map((label) => ({ label, text: '' })) })
  const names = (pictures: ReturnType<typeof topicPictures>) => pictures.map((line) => line.map((picture) => picture.name))

  it('takes the fixed choice by line position and leaves out pictures not taken yet', () => {
    const docking = topic('第一次贴边：按这四步操作', ['a', 'b', 'c', 'd'])
    expect(names(topicPictures(docking, files('dock-choices', 'dock-rail-collapsed', 'tabs-expanded')))).toEqual([
      ['dock-choices'],
      [],
      ['dock-rail-collapsed'],
      ['tabs-expanded'],
    ])
  })

  it('otherwise finds one default from the label, else the title, and does not repeat it in a topic', () => {
    const other = topic('账号设置', ['修改字体', '切换主题', '更换主题颜色', '其他'])
    expect(names(topicPictures(other, files('font', 'appearance', 'account')))).toEqual([['font'], ['appearance'], [], ['account']])
  })

  it('carries the caption, the topic\'s entry and the recorded facts', () => {
    const [[picture]] = topicPictures(topic('六种贴边方式', ['右侧']), files('dock-rail-collapsed'))
    expect(picture).toMatchObject({ title: '右侧保留页签', target: '入口路径', src: '/assets/dock-rail-collapsed.webp', width: 480, height: 680 })
  })

  it('never records a picture outside the 74 names, nor one without its size', () => {
    expect(PICTURE_NAMES).toHaveLength(74)
    for (const [name, value] of Object.entries(recorded as Record<string, { width: number; height: number }>)) {
      expect(PICTURE_NAMES).toContain(name)
      expect(value.width).toBeGreaterThan(0)
      expect(value.height).toBeGreaterThan(0)
    }
  })

  it.each([
    ['a whole picture', { width: 400, height: 300 }, { maxWidth: 400, aspectRatio: '400 / 300', image: { left: 0, top: 0, width: 100, height: 100 }, box: null }],
    [
      'a crop with a box',
      { width: 400, height: 300, crop: { x: 100, y: 50, width: 200, height: 100 }, box: { x: 150, y: 75, width: 50, height: 25 } },
      { maxWidth: 200, aspectRatio: '200 / 100', image: { left: -50, top: -50, width: 200, height: 300 }, box: { left: 25, top: 25, width: 25, height: 25 } },
    ],
  ])('frames %s', (_, picture, frame) => {
    expect(pictureFrame(picture)).toEqual(frame)
  })

  it('says in the caption and the alternative text what the picture is', () => {
    expect(pictureNote({})).toBe('实际界面截图 · 示例内容')
    expect(pictureNote({ box: { x: 0, y: 0, width: 1, height: 1 } })).toBe('实际界面截图 · 示例内容 · 框选处为操作入口')
    expect(pictureAlt({ title: '先找到常用入口' }, { title: '主面板顶部工具栏', target: '主面板顶部工具栏' })).toBe(
      '先找到常用入口：主面板顶部工具栏。当前产品界面截图，入口：主面板顶部工具栏',
    )
  })
})

describe('a picture beside a step', () => {
  it('shows the crop with the box over the entry, the caption, and loads lazily', () => {
    const picture = {
      name: 'entry-toolbar', src: '/assets/entry-toolbar.webp', title: '主面板顶部工具栏', target: '主面板顶部工具栏',
      width: 400, height: 300, crop: { x: 0, y: 0, width: 400, height: 150 }, box: { x: 100, y: 30, width: 40, height: 30 },
    }
    const view = mount(GuideStepImage, { props: { picture, topicTitle: '先找到常用入口' } })
    const img = view.get('img')
    expect(img.attributes('loading')).toBe('lazy')
    expect(img.attributes('alt')).toBe('先找到常用入口：主面板顶部工具栏。当前产品界面截图，入口：主面板顶部工具栏')
    expect(img.attributes('style')).toContain('height: 200%')
    expect(view.get('.guide-step-image-frame').attributes('style')).toContain('max-width: 400px')
    expect(view.get('.guide-step-image-box').attributes('style')).toContain('left: 25%')
    expect(view.get('figcaption').text()).toBe('主面板顶部工具栏实际界面截图 · 示例内容 · 框选处为操作入口')
  })
})

describe('the guide page', () => {
  function open() {
    return mount(UsageGuideDialog, { attachTo: document.body })
  }
  const press = (target: { trigger: (event: string, init: object) => Promise<void> }, init: object) => target.trigger('keydown', init)

  it('opens the find on Ctrl+F and closes it on Escape before the page', async () => {
    const page = open()
    const region = page.get('.usage-guide-page')
    await press(region, { key: 'f', ctrlKey: true })
    expect(page.get('.note-find').attributes('aria-label')).toBe('说明内查找')
    await page.get('.note-find-input').setValue('页签')
    expect(page.get('.note-find-count').text()).toMatch(/^1\/\d+$/)
    await press(region, { key: 'Escape' })
    expect(page.find('.note-find').exists()).toBe(false)
    expect(page.emitted('close')).toBeUndefined()
    await press(region, { key: 'Escape' })
    expect(page.emitted('close')).toHaveLength(1)
  })

  it('opens the find when the panel passes Ctrl+F on, and keeps the find closed while composing', async () => {
    const page = open()
    await press(page.get('.usage-guide-page'), { key: 'f', ctrlKey: true, isComposing: true })
    expect(page.find('.note-find').exists()).toBe(false)
    requestUsageGuideFind()
    await nextTick()
    expect(page.find('.note-find').exists()).toBe(true)
  })

  it('shows the header, the entry lines and every chapter, and jumps to a chosen chapter', async () => {
    const page = open()
    expect(page.get('.usage-guide-close').attributes('aria-label')).toBe('关闭使用说明')
    expect(page.get('.usage-guide-description').text()).toBe('按操作查阅章节，或按 ⌘F 搜索功能')
    expect(page.findAll('.usage-guide-where-line').map((line) => line.text())).toEqual([
      '随时查看：主面板右上角“…” → Pemblor使用说明',
      '设置总入口：左上角头像 → 设置',
    ])
    expect(page.findAll('.usage-guide-chapter-title')).toHaveLength(11)
    const content = page.get('.usage-guide-content').element as HTMLElement
    const chapter = page.get('[data-chapter="reminders"]').element as HTMLElement
    Object.defineProperty(chapter, 'offsetTop', { value: 1234 })
    await page.get('select').setValue('reminders')
    expect(content.scrollTop).toBe(1234)
  })
})
