// Reading a key event as a combination text, and building the key event of a combination (used to
// re-send a rebound shortcut as its default keys).

import { isMacPlatform } from '../model/appearance'
import { normalizeCombination } from './table'

type KeyEventLike = Pick<KeyboardEvent, 'key' | 'code' | 'ctrlKey' | 'metaKey' | 'altKey' | 'shiftKey' | 'isComposing'>

/** The combination of a key event; null while an input method composes text or for keys without a text form. */
export function eventCombination(event: KeyEventLike, mac = isMacPlatform()): string | null {
  if (event.isComposing || event.key === 'Process') return null
  const physical = /^Key([A-Z])$/.exec(event.code ?? '')?.[1] ?? /^Digit([0-9])$/.exec(event.code ?? '')?.[1]
  let key = physical ?? event.key ?? ''
  if (key === ' ') key = 'Space'
  if (mac && key === 'Backspace') key = 'Delete'
  if (key.length === 1) key = key.toUpperCase()
  const modifiers = [event.ctrlKey && 'Ctrl', event.metaKey && 'Meta', event.altKey && 'Alt', event.shiftKey && 'Shift'].filter(Boolean)
  return normalizeCombination([...modifiers, key].join('+'))
}

const NAMED_KEY_CODES: Readonly<Record<string, number>> = { Enter: 13, Space: 32, Delete: 46, ArrowUp: 38, ArrowDown: 40 }

/** A cancelable, bubbling key-down of `combination`, shaped as a real one would be. */
export function syntheticKeyEvent(combination: string, pressed?: Pick<KeyboardEvent, 'repeat'>): KeyboardEvent {
  const parts = combination.split('+')
  const name = parts.pop() ?? ''
  const has = (modifier: string) => parts.includes(modifier)
  const letter = /^[A-Z]$/.test(name)
  const digit = /^[0-9]$/.test(name)
  const functionKey = /^F(\d{1,2})$/.exec(name)
  const key = name === 'Space' ? ' ' : letter ? name.toLowerCase() : name
  const code = digit ? `Digit${name}` : letter ? `Key${name}` : name
  const keyCode = NAMED_KEY_CODES[name] ?? (letter || digit ? name.charCodeAt(0) : functionKey ? 111 + Number(functionKey[1]) : 0)
  const event = new KeyboardEvent('keydown', {
    key,
    code,
    ctrlKey: has('Ctrl'),
    metaKey: has('Meta'),
    altKey: has('Alt'),
    shiftKey: has('Shift'),
    repeat: pressed?.repeat ?? false,
    bubbles: true,
    cancelable: true,
  })
  // Older handlers read the numeric codes, which the event constructor does not take.
  for (const property of ['keyCode', 'which']) Object.defineProperty(event, property, { get: () => keyCode })
  return event
}
