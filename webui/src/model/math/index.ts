// The composer's calculator: arithmetic lines and lines with units, percent signs and discounts.
export { evaluateMath } from './evaluate-math'
export { evaluateUnits } from './evaluate-units'
export { UNIT_ROWS, type UnitRow } from './units'
