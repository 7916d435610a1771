// What every host of the main window asks before it touches account data for another window: the
// scope the main window works under now, and whether that account's data is loaded and writable
// (signed in, data ready, nothing pending or failed).

export interface AccountGate {
  scope(): string
  accountDataReady(): boolean
}

/** The request's scope is the current one and the data is ready. */
export function acceptsScope(gate: AccountGate, scope: unknown): boolean {
  return gate.accountDataReady() && scope === gate.scope()
}
