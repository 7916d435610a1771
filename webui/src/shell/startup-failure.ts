// What a secondary window does when its view cannot start. A note window is built hidden and is
// revealed only when it reports itself loaded, so a failed one still reports, shows why and offers
// to close itself; a settings window tells the main window, which waits for its launch attempt.

import { errorText } from '../bridge/native'
import { noteWindowReady } from '../bridge/note-window'
import { destroyWindow, emitEventTo } from '../bridge/shell-operations'

export async function showNoteWindowStartupFailure(error: unknown, page: HTMLElement = document.body): Promise<void> {
  console.error('note renderer startup', error)
  const message = document.createElement('p')
  message.textContent = `独立便签启动失败：${errorText(error)}`
  const close = document.createElement('button')
  close.type = 'button'
  close.textContent = '关闭窗口'
  close.addEventListener('click', () => {
    destroyWindow().catch((reason: unknown) => console.error('note window destroy', reason))
  })
  page.replaceChildren(message, close)
  await noteWindowReady().catch((reason: unknown) => console.error('note renderer startup', reason))
}

export async function reportSettingsWindowStartupFailure(attempt: string, error: unknown): Promise<void> {
  console.error('settings renderer startup', error)
  await emitEventTo('main', 'settings-window-ready', {
    attempt,
    error: `设置页面启动失败：${errorText(error)}`,
  }).catch((reason: unknown) => console.error('settings renderer startup', reason))
}
