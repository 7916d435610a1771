// Every window loads the same page; the query string alone decides what it shows.
import { describe, expect, it } from 'vitest'
import { routeWindow, usesStore, type WindowRoute } from '../../src/shell/route'
import { applyRootMarks } from '../../src/shell/root-marks'

describe('routeWindow', () => {
  it.each<[string, WindowRoute]>([
    ['', { view: 'app', appView: 'main' }],
    ['?unknown=1', { view: 'app', appView: 'main' }],
    ['?quick-add=0', { view: 'app', appView: 'main' }],
    ['?quick-add=true', { view: 'app', appView: 'main' }],
    ['?quick-add=1', { view: 'app', appView: 'quick-add' }],
    ['?todo-editor=1', { view: 'app', appView: 'todo-editor' }],
    ['?calendar=1', { view: 'app', appView: 'calendar' }],
    ['?export=1', { view: 'app', appView: 'export' }],
    ['?export=1&quick-add=1', { view: 'app', appView: 'quick-add' }],
    ['?note-window=1&noteId=n-42', { view: 'note-window', noteId: 'n-42' }],
    ['?settings=1&note-window=1&noteId=n-1', { view: 'note-window', noteId: 'n-1' }],
    ['?settings=1&page=shortcuts&attempt=7', { view: 'settings', page: 'shortcuts', attempt: '7' }],
    ['?settings=1', { view: 'settings', page: '', attempt: '' }],
    ['?note-image-preview=1&quick-add=1', { view: 'note-image-preview' }],
  ])('%s', (search, route) => {
    expect(routeWindow(search)).toStrictEqual(route)
  })

  it('gives every view a store except the image preview', () => {
    expect(usesStore(routeWindow('?note-image-preview=1'))).toBe(false)
    for (const search of ['', '?quick-add=1', '?note-window=1', '?settings=1']) {
      expect(usesStore(routeWindow(search))).toBe(true)
    }
  })
})

describe('applyRootMarks', () => {
  it.each([
    ['?quick-add=1', ['quick-add-window']],
    ['?export=1', ['export-window-surface']],
    ['?note-image-preview=1', ['note-image-preview-window']],
    ['?calendar=1', []],
    ['', []],
  ])('%s marks the root with %j', (search, classes) => {
    const root = document.createElement('html')
    applyRootMarks(root, routeWindow(search), false)
    expect([...root.classList]).toStrictEqual(classes)
    expect(root.hasAttribute('data-platform')).toBe(false)
  })

  it('marks the platform only on macOS', () => {
    const root = document.createElement('html')
    applyRootMarks(root, routeWindow(''), true)
    expect(root.dataset.platform).toBe('mac')
  })
})
