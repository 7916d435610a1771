// Tags written in the sentence: "#name", "＃name", "标签：name" or "标签 name".
import { MASK } from './context'

export interface TagFinding {
  start: number
  end: number
  name: string
}

const NAME = `[^\\s，,；;。！？!?、#＃${MASK}]{1,16}(?=$|[\\s，,；;。！？!?、#＃])`
const HASH_TAG = new RegExp(`[#＃](${NAME})`, 'y')
const LABELLED_TAG = new RegExp(`标签(?:[：:][ \\t\\u3000]*|([ \\t\\u3000]+))(${NAME})`, 'y')
/** A "#" after these is part of a word or address (C#, a/b#c), not a tag. */
const JOINED_BEFORE = /[A-Za-z0-9_/]/
/** The colon-less form must stand at the start, after a blank or after punctuation. */
const STANDS_APART_BEFORE = /[\s\p{P}]/u

function tagAt(text: string, at: number): TagFinding | null {
  HASH_TAG.lastIndex = at
  const hash = HASH_TAG.exec(text)
  if (hash) {
    if (at > 0 && JOINED_BEFORE.test(text[at - 1] as string)) return null
    return { start: at, end: at + hash[0].length, name: hash[1] as string }
  }
  LABELLED_TAG.lastIndex = at
  const labelled = LABELLED_TAG.exec(text)
  if (!labelled) return null
  if (labelled[1] !== undefined && at > 0 && !STANDS_APART_BEFORE.test(text[at - 1] as string)) return null
  return { start: at, end: at + labelled[0].length, name: labelled[2] as string }
}

/** Every tag, left to right; a name already found (ignoring case) is not found again. */
export function findTags(text: string): TagFinding[] {
  const found: TagFinding[] = []
  const seen = new Set<string>()
  for (let at = 0; at < text.length; at += 1) {
    const char = text[at]
    if (char !== '#' && char !== '＃' && char !== '标') continue
    const tag = tagAt(text, at)
    if (!tag) continue
    at = tag.end - 1
    const key = tag.name.toLowerCase()
    if (seen.has(key)) continue
    seen.add(key)
    found.push(tag)
  }
  return found
}
