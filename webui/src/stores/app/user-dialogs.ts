// How the `app` store speaks to the user: notices (why an edit was refused) and the one question it
// asks (clearing the completed to-dos). The store draws no dialogs itself; the window that mounts it
// installs its own (the shell's notice and confirm dialogs). Page thread only.

export type NoticeHook = (message: string) => void
/** Asks the user; resolves true when the user accepted. */
export type ConfirmDialog = (message: string, accept: string) => Promise<boolean>

export function createUserDialogs() {
  const noticeHooks = new Set<NoticeHook>()
  let confirmDialog: ConfirmDialog | null = null

  /** Installs how refusals are shown to the user; answers the removal. */
  function onNotice(hook: NoticeHook): () => void {
    noticeHooks.add(hook)
    return () => void noticeHooks.delete(hook)
  }

  function showNotice(message: string): void {
    for (const hook of noticeHooks) hook(message)
  }

  /** Installs the confirm dialog; answers its removal (only while it is still the installed one). */
  function registerConfirmDialog(dialog: ConfirmDialog): () => void {
    confirmDialog = dialog
    return () => {
      if (confirmDialog === dialog) confirmDialog = null
    }
  }

  /** Asks through the installed dialog; without one nothing may be done, so the answer is no. */
  function confirm(message: string, accept: string): Promise<boolean> {
    return confirmDialog ? confirmDialog(message, accept) : Promise.resolve(false)
  }

  return { onNotice, showNotice, registerConfirmDialog, confirm }
}

export type UserDialogs = ReturnType<typeof createUserDialogs>
