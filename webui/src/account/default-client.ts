// The page's one account client. Tests put a client of their own in its place.

import { createAccountClient, type AccountClient } from './client'

let current: AccountClient = createAccountClient()

export function accountClient(): AccountClient {
  return current
}

export function installAccountClient(client: AccountClient): void {
  current = client
}
