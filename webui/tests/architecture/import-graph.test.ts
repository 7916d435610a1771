// @vitest-environment node
// The layers of the web UI hold: first the checker against a small planted tree (it must flag each
// kind of wrong import), then the real tree.
import { readdirSync, readFileSync } from 'node:fs'
import { fileURLToPath } from 'node:url'
import { describe, expect, it } from 'vitest'
import {
  bridgeCommands,
  buildImportGraph,
  commandLiteralViolations,
  importCycles,
  modelViolations,
  rawNativeViolations,
  storeViolations,
  type ImportGraph,
} from './import-graph'

type Rule = (graph: ImportGraph) => string[]

const rules: Record<string, Rule> = {
  model: modelViolations,
  stores: storeViolations,
  'raw native access': rawNativeViolations,
  'command names in pages': commandLiteralViolations,
  cycles: importCycles,
}

/** A tree that keeps every rule, with the forms the reader must not mistake for wrong imports. */
const soundTree: Record<string, string> = {
  'src/bridge/native.ts': `export async function invoke<T>(cmd: string): Promise<T> { return (await window.__velmora!.invoke(cmd)) as T }`,
  'src/bridge/snapshot.ts': `import { invoke } from './native'\nexport const loadSnapshot = () => invoke<string>('load_snapshot')`,
  'src/bridge/index.ts': `export * from './native'\nexport * from './snapshot'`,
  'src/model/records.ts': `export interface Todo { id: string }`,
  'src/model/board/lists.ts': `import type { Todo } from '../records'\nexport const first = (todos: Todo[]) => todos[0]`,
  'src/model/board/index.ts': `export * from './lists'`,
  'src/stores/app/store.ts': [
    `import { defineStore } from 'pinia'`,
    `import {\n  loadSnapshot,\n} from '../../bridge'`,
    `import { first } from '../../model/board'`,
    `const note = "import { overlays } from '../../shell/overlays'"`,
  ].join('\n'),
  'src/shell/mount.ts': `import { createApp } from 'vue'\nimport { useStore } from '../stores/app/store'\nexport const views = { main: () => import('../views/Main.vue') }`,
  'src/views/Main.vue': [
    `<script setup lang="ts">`,
    `import * as bridge from '../bridge'`,
    `// import { invoke } from '../bridge'`,
    `const load = () => bridge.loadSnapshot()`,
    `</script>`,
    `<template><p title="load snapshot">{{ 'ready' }}</p></template>`,
  ].join('\n'),
}

function planted(changes: Record<string, string>): ImportGraph {
  return buildImportGraph({ ...soundTree, ...changes })
}

describe('the import checker', () => {
  it('finds nothing wrong in a sound tree', () => {
    const graph = planted({})
    for (const rule of Object.values(rules)) expect(rule(graph)).toEqual([])
    expect(bridgeCommands(graph)).toEqual(new Set(['load_snapshot']))
  })

  it.each([
    [
      'model importing Vue',
      { 'src/model/board/lists.ts': `import { ref } from 'vue'` },
      modelViolations,
      ['src/model/board/lists.ts imports vue: model holds pure rules and imports only model'],
    ],
    [
      'model importing a store for a type only, through the @/ alias',
      { 'src/model/board/lists.ts': `import type { Store } from '@/stores/app/store'` },
      modelViolations,
      ['src/model/board/lists.ts imports src/stores/app/store.ts: model holds pure rules and imports only model'],
    ],
    [
      'a store importing the shell',
      { 'src/shell/overlays.ts': `export const overlays = {}`, 'src/stores/app/flags.ts': `export { overlays } from '../../shell/overlays'` },
      storeViolations,
      ['src/stores/app/flags.ts imports src/shell/overlays.ts: stores sit below the shell and the pages'],
    ],
    [
      'a store importing a page',
      { 'src/stores/app/views.ts': `const main = () => import('../../views/Main.vue')` },
      storeViolations,
      ['src/stores/app/views.ts imports src/views/Main.vue: stores sit below the shell and the pages'],
    ],
    [
      'a page taking the raw invoke under another name',
      { 'src/views/List.vue': `<script setup lang="ts">\nimport { invoke as call } from '../bridge'\n</script>` },
      rawNativeViolations,
      ['src/views/List.vue takes the raw invoke from src/bridge/index.ts: call the typed function of bridge/ instead'],
    ],
    [
      'a page taking the raw call of the document road',
      { 'src/views/List.vue': `<script setup lang="ts">\nimport { invokeDocument } from '../bridge'\n</script>` },
      rawNativeViolations,
      ['src/views/List.vue takes the raw invoke from src/bridge/index.ts: call the typed function of bridge/ instead'],
    ],
    [
      'a page reaching the raw invoke through a namespace',
      { 'src/notes/open.ts': `import * as bridge from '../bridge/native'\nexport const open = () => bridge.invoke('x')` },
      rawNativeViolations,
      ['src/notes/open.ts takes the raw invoke from src/bridge/native.ts: call the typed function of bridge/ instead'],
    ],
    [
      'a service talking to the native object itself',
      { 'src/shortcuts/keys.ts': `export const keys = () => window.__velmora?.invoke('get_shortcut_settings')` },
      rawNativeViolations,
      ['src/shortcuts/keys.ts touches window.__velmora: only bridge/ talks to the native shell'],
    ],
    [
      'a component naming a command in its template',
      { 'src/shell/Reload.vue': `<template><button @click="run('load_snapshot')">重新载入</button></template>` },
      commandLiteralViolations,
      ['src/shell/Reload.vue names the command "load_snapshot": call its function in bridge/'],
    ],
    [
      'an area file naming a command in its script',
      { 'src/settings/reload.ts': `export const command = \`load_snapshot\`` },
      commandLiteralViolations,
      ['src/settings/reload.ts names the command "load_snapshot": call its function in bridge/'],
    ],
    [
      'two files importing each other, one for a type only',
      { 'src/model/a.ts': `import { b } from './b'\nexport const a = 1`, 'src/model/b.ts': `import type { A } from './a'\nexport const b = 2` },
      importCycles,
      ['src/model/a.ts → src/model/b.ts → src/model/a.ts (src/model/a.ts imports src/model/b.ts; src/model/b.ts imports src/model/a.ts)'],
    ],
    [
      'two sibling folders importing each other with no file cycle',
      {
        'src/model/actions/move.ts': `export const move = 1`,
        'src/model/actions/undo.ts': `import { scope } from '../board/scope'`,
        'src/model/board/scope.ts': `export const scope = 1`,
        'src/model/board/lists.ts': `import { move } from '../actions/move'`,
      },
      importCycles,
      [
        'src/model/actions → src/model/board → src/model/actions ' +
          '(src/model/actions/undo.ts imports src/model/board/scope.ts; src/model/board/lists.ts imports src/model/actions/move.ts)',
      ],
    ],
    [
      'a page importing the shell that loads it lazily',
      { 'src/shell/Prompt.vue': `<template><p /></template>`, 'src/views/Main.vue': `<script setup lang="ts">\nimport Prompt from '../shell/Prompt.vue'\n</script>` },
      importCycles,
      ['src/shell → src/views → src/shell (src/shell/mount.ts imports src/views/Main.vue; src/views/Main.vue imports src/shell/Prompt.vue)'],
    ],
  ])('flags %s', (_what, changes, rule, expected) => {
    expect(rule(planted(changes))).toEqual(expected)
  })
})

function readSources(): Record<string, string> {
  const root = fileURLToPath(new URL('../../', import.meta.url))
  const files: Record<string, string> = {}
  for (const entry of readdirSync(`${root}src`, { recursive: true, encoding: 'utf8' })) {
    const path = `src/${entry.split('\\').join('/')}`
    if (/\.(?:ts|vue)$/.test(path)) files[path] = readFileSync(`${root}${path}`, 'utf8')
  }
  return files
}

describe('the web UI', () => {
  const graph = buildImportGraph(readSources())

  it('is read whole: the bridge names its commands and the stores import the model', () => {
    expect(bridgeCommands(graph)).toContain('load_snapshot')
    expect(bridgeCommands(graph)).toContain('plugin:window|destroy')
    const storeImports = [...graph].filter(([path]) => path.startsWith('src/stores/')).flatMap(([, facts]) => facts.imports)
    expect(storeImports.some((edge) => edge.target?.startsWith('src/model/'))).toBe(true)
  })

  it.each(Object.entries(rules))('keeps the %s rule', (_name, rule) => {
    expect(rule(graph)).toEqual([])
  })
})
