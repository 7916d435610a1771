import { describe, expect, it } from 'vitest'
import { feedbackCopyText } from '../../src/feedback/copy-text'
import { entry } from './entries'

describe('feedbackCopyText', () => {
  it('writes a suggestion with every optional part, labelled for its kind', () => {
    const text = feedbackCopyText(
      entry('LOCAL-20261217080000-AB12', {
        kind: 'suggestion',
        title: '批量移动',
        description: '希望一次移动多条',
        frequency: '每天需要',
        impact: '明显提升效率',
        reproduction: '整理清单时',
        expected: '多选后拖动',
        contact: 'a@b.cn',
        diagnostics: { appVersion: '1.0.33', counts: { todos: 2 } },
        attachments: [
          { id: '1', name: '截图.png', type: 'image/png', size: 1 },
          { id: '2', name: 'b.jpg', type: 'image/jpeg', size: 1 },
        ],
      }),
    )
    expect(text).toBe(
      [
        '反馈编号：LOCAL-20261217080000-AB12',
        '类型：功能建议',
        '标题：批量移动',
        '',
        '希望一次移动多条',
        '',
        '使用频率：每天需要',
        '',
        '重要程度：明显提升效率',
        '',
        '使用场景：整理清单时',
        '',
        '期望效果：多选后拖动',
        '',
        '联系方式：a@b.cn',
        '',
        '附件：截图.png、b.jpg',
        '',
        '诊断信息：',
        '{\n  "appVersion": "1.0.33",\n  "counts": {\n    "todos": 2\n  }\n}',
      ].join('\n'),
    )
  })

  it('leaves out empty details and the contact of a problem', () => {
    const text = feedbackCopyText(entry('X', { impact: '影响使用', diagnostics: {} }))
    expect(text).toBe(['反馈编号：X', '类型：问题反馈', '标题：标题 X', '', '描述', '', '影响程度：影响使用', '', '附件：', '', '诊断信息：', '{}'].join('\n'))
  })
})
