// A fake shell whose account engine answers from a table of routes, with a fresh account client and
// Pinia per test, and a sign-in helper that leaves the session store authenticated the way a real
// sign-in does.

import { createPinia, setActivePinia, type Pinia } from 'pinia'
import { createAccountClient, installAccountClient, accountClient, useAccountSessionStore } from '../../src/account'
import { installFakeBridge, type FakeBridge } from '../fake-bridge'

export interface ServiceAnswer {
  status?: number
  data?: unknown
  error?: { code: string; message?: string }
  /** A body that is not the usual envelope. */
  raw?: string
}

export interface ReceivedRequest {
  method: string
  path: string
  body: Record<string, unknown> | null
  authorization: string | null
}

type Route = (body: Record<string, unknown> | null) => ServiceAnswer | Promise<ServiceAnswer>

export interface FakeAccountService {
  fake: FakeBridge
  pinia: Pinia
  requests: ReceivedRequest[]
  /** Answers `method path` ("POST /v1/account/profile"). Unknown routes answer a plain 404 page. */
  on(route: string, answer: ServiceAnswer | Route): void
  signIn(userId?: string, phone?: string): Promise<void>
  /** The requests to one path, bodies only. */
  bodies(route: string): (Record<string, unknown> | null)[]
}

const SECURE_COMMANDS = [
  'secure_store_refresh_token',
  'secure_load_refresh_token',
  'secure_delete_refresh_token',
  'secure_store_account_session',
  'secure_load_account_session',
  'secure_delete_account_session',
  'secure_store_login_password',
  'secure_load_login_password',
  'secure_delete_login_password',
]

export function installFakeAccountService(): FakeAccountService {
  const fake = installFakeBridge()
  const routes = new Map<string, Route>()
  const requests: ReceivedRequest[] = []
  for (const cmd of SECURE_COMMANDS) fake.answer(cmd, null)
  fake.answer('record_auth_result', null)
  fake.answer('auth_http_request', async (args: Record<string, unknown>) => {
    const request: ReceivedRequest = {
      method: String(args.method),
      path: String(args.path),
      body: typeof args.body === 'string' ? JSON.parse(args.body) : null,
      authorization: (args.authorization as string | null) ?? null,
    }
    requests.push(request)
    const route = routes.get(`${request.method} ${request.path}`)
    if (!route) return { status: 404, body: '<html>not found</html>', traceId: 'trace0001' }
    const answer = await route(request.body)
    const body = answer.raw ?? JSON.stringify(answer.error ? { error: answer.error } : { data: answer.data })
    return { status: answer.status ?? (answer.error ? 400 : 200), body, traceId: 'trace0001' }
  })

  const pinia = createPinia()
  setActivePinia(pinia)
  installAccountClient(createAccountClient())

  const service: FakeAccountService = {
    fake,
    pinia,
    requests,
    on: (route, answer) => routes.set(route, typeof answer === 'function' ? answer : () => answer),
    async signIn(userId = 'u1', phone = '13800000000') {
      service.on('POST /v1/auth/sms/verify', {
        data: { userId, accessToken: 'access-1', refreshToken: 'refresh-1', phone, serverTime: new Date().toISOString() },
      })
      const result = await accountClient().loginWithCode(phone, '123456', 'device-0000000000000001', { persistSession: false })
      useAccountSessionStore().completeServerLogin(result.session, phone)
      requests.length = 0
    },
    bodies: (route) => requests.filter((r) => `${r.method} ${r.path}` === route).map((r) => r.body),
  }
  return service
}
