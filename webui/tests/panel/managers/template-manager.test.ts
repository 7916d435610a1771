// The template manager on a ready store: the first form, the checks and limits of the form, the
// cards, deleting and using a template.

import { mount } from '@vue/test-utils'
import { afterEach, describe, expect, it } from 'vitest'
import type { TodoRecord } from '../../../src/model/records'
import TemplateManager from '../../../src/panel/managers/TemplateManager.vue'
import { useAppStore } from '../../../src/stores/app'
import { pinia, readyPanel, resetPanel } from '../panel-fixture'

afterEach(resetPanel)

async function open(templates = 0) {
  const fixture = await readyPanel({ tags: [{ id: 'work', name: '工作', color: '#E8734A', sortOrder: 0 }] })
  for (let i = 1; i <= templates; i += 1) fixture.app.saveTodoTemplate({ name: `模板${i}`, title: `待办${i}` })
  const page = mount(TemplateManager, { global: { plugins: [pinia()] }, attachTo: document.body })
  return { app: useAppStore(), page }
}

type Page = Awaited<ReturnType<typeof open>>['page']

async function fill(page: Page, fields: { name?: string; title?: string; steps?: string }) {
  if (fields.name !== undefined) await page.get('input[name="template-name"]').setValue(fields.name)
  if (fields.title !== undefined) await page.get('input[name="template-title"]').setValue(fields.title)
  if (fields.steps !== undefined) await page.get('textarea[name="template-steps"]').setValue(fields.steps)
}

const button = (page: Page, text: string) => page.findAll('button').find((b) => b.text() === text)!

describe('the template manager', () => {
  it('opens with the new-template form when there are none, and shows the empty state after "取消"', async () => {
    const { page } = await open()
    expect(page.get('.embedded-panel-page-title').text()).toBe('待办模板')
    expect(page.get('.embedded-panel-page-close').attributes('aria-label')).toBe('关闭待办模板')
    expect(page.get('.template-form-title').text()).toBe('新建模板')
    expect(page.get('textarea[name="template-steps"]').attributes('maxlength')).toBe('1211')
    await button(page, '取消').trigger('click')
    expect(page.get('.template-empty').text()).toContain('还没有待办模板')
    expect(page.get('.template-empty').text()).toContain('把经常重复的事项保存下来，下次一键创建。')
    await button(page, '创建第一个模板').trigger('click')
    expect(page.find('.template-form').exists()).toBe(true)
  })

  it.each([
    [{ name: ' ', title: '写周报' }, '请输入模板名称'],
    [{ name: '周报', title: '  ' }, '请输入创建待办时使用的标题'],
  ])('refuses %o with "%s"', async (fields, error) => {
    const { app, page } = await open()
    await fill(page, fields)
    await page.get('form.template-form').trigger('submit')
    expect(page.get('.template-form .manager-error').text()).toBe(error)
    expect(app.templates).toHaveLength(0)
  })

  it('saves a template with its schedule, sub-tasks (twelve at most) and tags, and announces it', async () => {
    const { app, page } = await open()
    const lines = Array.from({ length: 13 }, (_, i) => `步骤${i + 1}`).join('\n')
    await fill(page, { name: '每周复盘', title: '复盘本周', steps: lines })
    await page.get('input[name="template-due"][value="1"]').setValue(true)
    await page.get('.template-tag').trigger('click')
    await page.get('form.template-form').trigger('submit')
    expect(page.get('.manager-live').text()).toBe('已创建模板“每周复盘”')
    const [saved] = app.templates
    expect(saved!.steps.map((step) => step.title)).toEqual(Array.from({ length: 12 }, (_, i) => `步骤${i + 1}`))
    expect(page.get('.template-summary').text()).toBe('次日 · 12 个子任务 · 1 个标签')

    await button(page, '编辑').trigger('click')
    expect(page.get('.template-form-title').text()).toBe('编辑模板')
    await fill(page, { name: '周复盘' })
    await page.get('form.template-form').trigger('submit')
    expect(page.get('.manager-live').text()).toBe('已保存模板“周复盘”')
    expect(app.templates).toHaveLength(1)
  })

  it('cannot save a 51st template', async () => {
    const { app, page } = await open(50)
    await button(page, '新建').trigger('click')
    await fill(page, { name: '多一个', title: '多一个' })
    await page.get('form.template-form').trigger('submit')
    expect(page.get('.template-form .manager-error').text()).toBe('最多保存 50 个模板')
    expect(app.templates).toHaveLength(50)
  })

  it('deletes after the question and uses a template to make a to-do', async () => {
    const { app, page } = await open(2)
    const first = page.get('[data-template-id]')
    await first.findAll('button').find((b) => b.text() === '删除')!.trigger('click')
    expect(first.get('.manager-confirm-text').text()).toBe('删除模板不会影响已创建的待办')
    await first.findAll('button').find((b) => b.text() === '确认删除')!.trigger('click')
    expect(page.get('.manager-live').text()).toBe('已删除模板“模板1”')
    expect(app.templates.map((template) => template.name)).toEqual(['模板2'])

    await button(page, '使用').trigger('click')
    const [created] = page.emitted<[TodoRecord]>('created')![0]!
    expect(created.title).toBe('待办2')
    expect(app.snapshot.todos.some((todo) => todo.id === created.id)).toBe(true)
  })
})
