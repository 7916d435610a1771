// The import graph of the web UI's sources and the rules its layers keep: `model` is pure, `stores`
// sit below the shell and the pages, only `bridge/` touches the native door, pages name no command,
// and nothing imports in a circle. The sources come in as texts keyed by their path, so the same
// rules run on the real tree and on a small planted one.

import ts from 'typescript'

/** One import, re-export or dynamic import of a file. */
export interface ImportEdge {
  /** The text between the quotes. */
  specifier: string
  /** The imported source file of the tree, or null for a package or a file that is not a source. */
  target: string | null
  /**
   * The names taken from the module: `*` for a whole-module re-export, the members read through a
   * namespace import; none for a side-effect or dynamic import.
   */
  names: readonly string[]
}

export interface FileFacts {
  imports: readonly ImportEdge[]
  /** Every string literal of the scripts, and every quoted token of a component's template. */
  strings: ReadonlySet<string>
  /** The command names passed as literals to `invoke(...)`. */
  invokedCommands: readonly string[]
  /** Whether the file reaches for the object the native shell injects into the page. */
  touchesNativeObject: boolean
}

/** Source path (POSIX, from the project folder, e.g. "src/model/days.ts") to what the file imports. */
export type ImportGraph = ReadonlyMap<string, FileFacts>

const SOURCE_ROOT = 'src/'
const NATIVE_OBJECT = '__velmora'
/** The raw calls of a command: over the message channel, or over the document road. */
const RAW_CALLS: ReadonlySet<string> = new Set(['invoke', 'invokeDocument'])

/** Top folders of `src` that are layers or services; every other top folder holds pages of one area. */
const NON_PAGE_FOLDERS: ReadonlySet<string> = new Set(['model', 'stores', 'bridge', 'shell', 'appearance', 'shortcuts', 'styles'])

const VUE_PACKAGES = /^(?:vue|pinia|@vue\/[^/]+)(?:\/|$)/

// --- reading ---------------------------------------------------------------------------------

function scriptsOf(path: string, text: string): { scripts: string[]; template: string } {
  if (!path.endsWith('.vue')) return { scripts: [text], template: '' }
  const scripts: string[] = []
  const template = text.replace(/<script\b[^>]*>([\s\S]*?)<\/script>/g, (_block, body: string) => {
    scripts.push(body)
    return ''
  })
  return { scripts, template }
}

function literalText(node: ts.Node | undefined): string | null {
  return node !== undefined && (ts.isStringLiteral(node) || ts.isNoSubstitutionTemplateLiteral(node)) ? node.text : null
}

interface RawImport {
  specifier: string
  names: string[]
  /** The local name of a namespace import, whose member reads are its names. */
  namespace: string | null
}

function readScript(source: string, into: { imports: RawImport[]; strings: Set<string>; commands: string[]; native: boolean }): void {
  const file = ts.createSourceFile('script.ts', source, ts.ScriptTarget.Latest, false, ts.ScriptKind.TS)
  const namespaces = new Map<string, RawImport>()
  const visit = (node: ts.Node): void => {
    if (ts.isImportDeclaration(node)) {
      const entry: RawImport = { specifier: literalText(node.moduleSpecifier) ?? '', names: [], namespace: null }
      const clause = node.importClause
      if (clause?.name) entry.names.push('default')
      const bindings = clause?.namedBindings
      if (bindings && ts.isNamespaceImport(bindings)) {
        entry.namespace = bindings.name.text
        namespaces.set(entry.namespace, entry)
      } else if (bindings) {
        for (const element of bindings.elements) entry.names.push((element.propertyName ?? element.name).text)
      }
      into.imports.push(entry)
    } else if (ts.isExportDeclaration(node) && node.moduleSpecifier) {
      const clause = node.exportClause
      const names = clause && ts.isNamedExports(clause) ? clause.elements.map((element) => (element.propertyName ?? element.name).text) : ['*']
      into.imports.push({ specifier: literalText(node.moduleSpecifier) ?? '', names, namespace: null })
    } else if (ts.isCallExpression(node)) {
      const argument = literalText(node.arguments[0])
      if (node.expression.kind === ts.SyntaxKind.ImportKeyword && argument !== null) {
        into.imports.push({ specifier: argument, names: [], namespace: null })
      } else if (ts.isIdentifier(node.expression) && RAW_CALLS.has(node.expression.text) && argument !== null) {
        into.commands.push(argument)
      }
    } else if (ts.isPropertyAccessExpression(node) && ts.isIdentifier(node.expression)) {
      namespaces.get(node.expression.text)?.names.push(node.name.text)
    }
    if (ts.isIdentifier(node) && node.text === NATIVE_OBJECT) into.native = true
    const text = literalText(node)
    if (text !== null) into.strings.add(text)
    ts.forEachChild(node, visit)
  }
  visit(file)
}

function joinPath(folder: string, relative: string): string {
  const parts = folder === '' ? [] : folder.split('/')
  for (const part of relative.split('/')) {
    if (part === '..') parts.pop()
    else if (part !== '.' && part !== '') parts.push(part)
  }
  return parts.join('/')
}

/** The source file a specifier names: relative paths and the `@/` alias of `src`, with or without `.ts` or `/index.ts`. */
function resolveSpecifier(from: string, specifier: string, sources: ReadonlySet<string>): string | null {
  let base: string
  if (specifier.startsWith('@/')) base = joinPath('src', specifier.slice(2))
  else if (specifier.startsWith('.')) base = joinPath(from.slice(0, from.lastIndexOf('/')), specifier)
  else return null
  return [base, `${base}.ts`, `${base}/index.ts`].find((candidate) => sources.has(candidate)) ?? null
}

export function buildImportGraph(files: Readonly<Record<string, string>>): ImportGraph {
  const sources = new Set(Object.keys(files))
  const graph = new Map<string, FileFacts>()
  for (const [path, text] of Object.entries(files)) {
    const { scripts, template } = scriptsOf(path, text)
    const found = { imports: [] as RawImport[], strings: new Set<string>(), commands: [] as string[], native: false }
    for (const script of scripts) readScript(script, found)
    for (const match of template.matchAll(/(['"`])([^'"`\s<>]+)\1/g)) found.strings.add(match[2]!)
    graph.set(path, {
      imports: found.imports.map(({ specifier, names }) => ({ specifier, target: resolveSpecifier(path, specifier, sources), names })),
      strings: found.strings,
      invokedCommands: found.commands,
      touchesNativeObject: found.native,
    })
  }
  return graph
}

// --- the layer rules -------------------------------------------------------------------------

function topFolder(path: string): string {
  return path.startsWith(SOURCE_ROOT) ? (path.slice(SOURCE_ROOT.length).split('/')[0] ?? '') : ''
}

function inFolder(path: string, folder: string): boolean {
  return path.startsWith(`${SOURCE_ROOT}${folder}/`)
}

/** A page or component: any `.vue` file, and every file of a page area's folder. */
function isPageOrComponent(path: string): boolean {
  const top = topFolder(path)
  return path.endsWith('.vue') || (path.slice(SOURCE_ROOT.length).includes('/') && !NON_PAGE_FOLDERS.has(top))
}

function edgesOf(graph: ImportGraph): { from: string; edge: ImportEdge }[] {
  return [...graph].flatMap(([from, facts]) => facts.imports.map((edge) => ({ from, edge })))
}

function named(edge: ImportEdge): string {
  return edge.target ?? edge.specifier
}

/** `model` imports only `model`: no Vue, no Pinia, nothing of the stores, shell, bridge or pages. */
export function modelViolations(graph: ImportGraph): string[] {
  return edgesOf(graph)
    .filter(({ from }) => inFolder(from, 'model'))
    .filter(({ edge }) => VUE_PACKAGES.test(edge.specifier) || (edge.target !== null && !inFolder(edge.target, 'model')))
    .map(({ from, edge }) => `${from} imports ${named(edge)}: model holds pure rules and imports only model`)
}

/** The stores import neither the shell nor any page or component. */
export function storeViolations(graph: ImportGraph): string[] {
  return edgesOf(graph)
    .filter(({ from }) => inFolder(from, 'stores'))
    .filter(({ edge }) => edge.target !== null && (inFolder(edge.target, 'shell') || isPageOrComponent(edge.target)))
    .map(({ from, edge }) => `${from} imports ${named(edge)}: stores sit below the shell and the pages`)
}

/** Outside `bridge/`, nothing takes the raw `invoke` or touches the object the native shell injects. */
export function rawNativeViolations(graph: ImportGraph): string[] {
  const found: string[] = []
  for (const [from, facts] of graph) {
    if (inFolder(from, 'bridge')) continue
    for (const edge of facts.imports) {
      if (edge.target === null || !inFolder(edge.target, 'bridge')) continue
      // A whole-module re-export hands the raw invoke on with the rest.
      if (edge.names.some((name) => RAW_CALLS.has(name)) || edge.names.includes('*')) {
        found.push(`${from} takes the raw invoke from ${edge.target}: call the typed function of bridge/ instead`)
      }
    }
    if (facts.touchesNativeObject) found.push(`${from} touches window.${NATIVE_OBJECT}: only bridge/ talks to the native shell`)
  }
  return found
}

/** Every command the bridge calls: the names its typed functions pass to `invoke`. */
export function bridgeCommands(graph: ImportGraph): Set<string> {
  return new Set([...graph].filter(([path]) => inFolder(path, 'bridge')).flatMap(([, facts]) => facts.invokedCommands))
}

/** Pages and components never name a command: each has its typed function in bridge/. */
export function commandLiteralViolations(graph: ImportGraph, commands: ReadonlySet<string> = bridgeCommands(graph)): string[] {
  return [...graph]
    .filter(([path]) => isPageOrComponent(path))
    .flatMap(([path, facts]) =>
      [...facts.strings].filter((text) => commands.has(text)).map((command) => `${path} names the command "${command}": call its function in bridge/`),
    )
}

// --- cycles ----------------------------------------------------------------------------------

// Cycles are looked for at every level of the folder tree. The nodes of one level are the files and
// sub-folders directly inside one folder; an import between two files is an edge between the two
// nodes that hold them under their nearest common folder. So two sibling folders that import each
// other form a cycle even when no single chain of files does, and a cycle of files always shows at
// the folder that holds them all. A folder's own files and its sub-folders are siblings too.
//
// Type-only imports count: a type both sides need can always move to a module below both, so
// counting them rules out no sound design, and a circle of types tangles a reader as much as one of
// values.

interface LevelEdge {
  to: string
  /** The first file import seen that makes this edge. */
  because: string
}

function levelEdge(from: string, target: string): { from: string; to: string } | null {
  const a = from.split('/')
  const b = target.split('/')
  let common = 0
  while (common < a.length - 1 && common < b.length - 1 && a[common] === b[common]) common += 1
  const fromNode = a.slice(0, common + 1).join('/')
  const toNode = b.slice(0, common + 1).join('/')
  return fromNode === toNode ? null : { from: fromNode, to: toNode }
}

function levelGraph(graph: ImportGraph): Map<string, Map<string, LevelEdge>> {
  const nodes = new Map<string, Map<string, LevelEdge>>()
  for (const { from, edge } of edgesOf(graph)) {
    if (edge.target === null) continue
    const level = levelEdge(from, edge.target)
    if (level === null) continue
    if (!nodes.has(level.from)) nodes.set(level.from, new Map())
    const out = nodes.get(level.from)!
    if (!out.has(level.to)) out.set(level.to, { to: level.to, because: `${from} imports ${edge.target}` })
    if (!nodes.has(level.to)) nodes.set(level.to, new Map())
  }
  return nodes
}

/** The strongly connected groups of more than one node (Tarjan, iterative). */
function stronglyConnected(nodes: Map<string, Map<string, LevelEdge>>): string[][] {
  const index = new Map<string, number>()
  const low = new Map<string, number>()
  const stack: string[] = []
  const onStack = new Set<string>()
  const groups: string[][] = []
  let counter = 0
  for (const root of [...nodes.keys()].sort()) {
    if (index.has(root)) continue
    const work: { node: string; next: Iterator<string> }[] = []
    const open = (node: string): void => {
      index.set(node, counter)
      low.set(node, counter)
      counter += 1
      stack.push(node)
      onStack.add(node)
      work.push({ node, next: [...nodes.get(node)!.keys()].sort()[Symbol.iterator]() })
    }
    open(root)
    while (work.length > 0) {
      const frame = work[work.length - 1]!
      const step = frame.next.next()
      if (!step.done) {
        const next = step.value
        if (!index.has(next)) open(next)
        else if (onStack.has(next)) low.set(frame.node, Math.min(low.get(frame.node)!, index.get(next)!))
        continue
      }
      work.pop()
      if (work.length > 0) {
        const parent = work[work.length - 1]!.node
        low.set(parent, Math.min(low.get(parent)!, low.get(frame.node)!))
      }
      if (low.get(frame.node) === index.get(frame.node)) {
        const group: string[] = []
        let member: string
        do {
          member = stack.pop()!
          onStack.delete(member)
          group.push(member)
        } while (member !== frame.node)
        if (group.length > 1) groups.push(group.sort())
      }
    }
  }
  return groups
}

/** The shortest way from `start` back to itself inside `group`, as its edges. */
function shortestCycle(start: string, group: ReadonlySet<string>, nodes: Map<string, Map<string, LevelEdge>>): LevelEdge[] {
  const cameBy = new Map<string, { from: string; edge: LevelEdge }>()
  const queue = [start]
  for (let head = 0; head < queue.length; head += 1) {
    const node = queue[head]!
    for (const edge of [...nodes.get(node)!.values()].sort((x, y) => (x.to < y.to ? -1 : 1))) {
      if (!group.has(edge.to) || cameBy.has(edge.to)) continue
      cameBy.set(edge.to, { from: node, edge })
      if (edge.to === start) {
        const path: LevelEdge[] = []
        for (let at = start; path.length === 0 || at !== start; at = cameBy.get(at)!.from) path.unshift(cameBy.get(at)!.edge)
        return path
      }
      queue.push(edge.to)
    }
  }
  return []
}

/**
 * The shortest cycle through each node of a tangled group, each once, as
 * "a → b → a (a/x.ts imports b/y.ts; b/z.ts imports a/w.ts)".
 */
export function importCycles(graph: ImportGraph): string[] {
  const nodes = levelGraph(graph)
  const cycles = new Map<string, string>()
  for (const group of stronglyConnected(nodes)) {
    const members = new Set(group)
    for (const start of group) {
      const path = shortestCycle(start, members, nodes)
      // Edge i leads from ring[i] to ring[i + 1]; each cycle is told from its first node by name.
      const ring = [start, ...path.slice(0, -1).map((edge) => edge.to)]
      const first = ring.indexOf([...ring].sort()[0]!)
      const turned = [...ring.slice(first), ...ring.slice(0, first)]
      const key = turned.join(' ')
      if (cycles.has(key)) continue
      const edges = [...path.slice(first), ...path.slice(0, first)]
      cycles.set(key, `${[...turned, turned[0]].join(' → ')} (${edges.map((edge) => edge.because).join('; ')})`)
    }
  }
  return [...cycles.values()]
}
