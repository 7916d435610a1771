// The composer recognises the sentence on every keystroke, so one sentence must take well under a
// frame: goal, a median under 2 ms per sentence over the test table. Each iteration reads the next
// sentence of the table, so the reported times are per sentence.
import { bench, describe } from 'vitest'
import { evaluateMath } from '../src/model/math'
import { applyRecognition, recognizeTodoText } from '../src/model/recognition'
import { DEFAULT_DAY, NOW, RECOGNITION_CASES } from '../tests/model/recognition/cases'

const sentences = RECOGNITION_CASES.map((entry) => entry.text)
const lines = ['1+2*3', '50%', '3kg+500g', '2m*3m', '8折', '100元/2kg', '(1+2)^3-4/5', '买牛奶']
let next = 0

describe('recogniser, one sentence per iteration', () => {
  bench('recognizeTodoText', () => {
    recognizeTodoText(sentences[next++ % sentences.length] as string, DEFAULT_DAY, NOW)
  })
  bench('recognizeTodoText + applyRecognition', () => {
    const text = sentences[next++ % sentences.length] as string
    applyRecognition(text, recognizeTodoText(text, DEFAULT_DAY, NOW).items, DEFAULT_DAY)
  })
  bench('evaluateMath', () => {
    evaluateMath(lines[next++ % lines.length] as string)
  })
})
