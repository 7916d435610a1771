// Shorthand for writing the guide's chapters.

import type { GuideLine } from '../guide-types'

export const line = (label: string, text: string): GuideLine => ({ label, text })
