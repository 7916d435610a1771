// The main window's end of the settings channel: it answers the settings window's requests one after
// another, in the order they arrived (a save must not overtake the load before it), and a failed
// request never stops the ones behind it. Requests come only from the settings window; a request
// made under another account than the current one is refused, except the loads that learn it.

import { errorText, SETTINGS_INVOKE_REFUSED_MESSAGE, settingsInvokeAllowed, type SettingsContext } from '../bridge'
import { settingsBootstrapSnapshot } from '../model/settings-patch'
import { WINDOW_EVENTS, WINDOW_LABELS } from './events'
import { hostRequests, replyTo } from './host'
import type { SettingsRequest } from './payloads'

export const SETTINGS_SCOPE_CHANGED_MESSAGE = '账号已切换，请重新打开设置'
export const ACCOUNT_CLOSURE_UNAVAILABLE_MESSAGE = '注销功能暂不可用'
export const CLOUD_SYNC_CLOSED_MESSAGE = '云同步暂未开放'
export const SETTINGS_KIND_REFUSED_MESSAGE = '不支持的设置请求'

/** What the main window supplies to answer the settings window. */
export interface SettingsHost {
  scope(): string
  state(): SettingsContext | Promise<SettingsContext>
  save(patch: unknown): unknown
  flush(): unknown
  action(name: unknown, value: unknown): unknown
  native(command: string, args: unknown): unknown
  accountClosure?(operation: unknown, input: unknown): unknown
  cloudSync?(value: unknown): unknown
}

function field(value: unknown, key: string): unknown {
  return typeof value === 'object' && value !== null ? (value as Record<string, unknown>)[key] : undefined
}

/** The answer to one request; throws the refusal or the failure. */
export async function answerSettingsRequest(host: SettingsHost, request: SettingsRequest): Promise<unknown> {
  const { kind, value } = request
  if (kind !== 'load' && kind !== 'bootstrap' && request.scope !== host.scope()) throw SETTINGS_SCOPE_CHANGED_MESSAGE
  switch (kind) {
    case 'load':
      return host.state()
    case 'bootstrap': {
      const state = await host.state()
      return { ...state, snapshot: settingsBootstrapSnapshot(state.snapshot) }
    }
    case 'save':
      return host.save(value)
    case 'flush':
      return host.flush()
    case 'action':
      return host.action(field(value, 'name'), field(value, 'value'))
    case 'account-closure':
      if (!host.accountClosure) throw ACCOUNT_CLOSURE_UNAVAILABLE_MESSAGE
      return host.accountClosure(field(value, 'operation'), field(value, 'input'))
    case 'cloud-sync':
      throw CLOUD_SYNC_CLOSED_MESSAGE
    case 'invoke': {
      const command = field(value, 'command')
      if (!settingsInvokeAllowed(command)) throw SETTINGS_INVOKE_REFUSED_MESSAGE
      return host.native(command, field(value, 'args'))
    }
    default:
      throw SETTINGS_KIND_REFUSED_MESSAGE
  }
}

/** Installs the host once for the life of the main window's page; returns the function that removes it. */
export function installSettingsHost(host: SettingsHost): () => void {
  let chain: Promise<void> = Promise.resolve()
  return hostRequests<SettingsRequest>(WINDOW_EVENTS.settingsRequest, [WINDOW_LABELS.settings], (request, sender) => {
    if (typeof request.id !== 'string') return
    chain = chain.then(async () => {
      try {
        const value = await answerSettingsRequest(host, request)
        await replyTo(sender, WINDOW_EVENTS.settingsReply, { id: request.id, value: value ?? null })
      } catch (failure) {
        await replyTo(sender, WINDOW_EVENTS.settingsReply, { id: request.id, error: errorText(failure) })
      }
    })
    return chain
  })
}
