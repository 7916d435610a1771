// The composer's microphone: it asks the native side to start a voice memo and shows the answer
// when the recording cannot start. The recording itself (its status, level and saving) belongs to
// the voice-memo store once it exists.

import { ref } from 'vue'
import { accountClient } from '../../account/default-client'
import { errorText, isInsideShell, startLocalRecording } from '../../bridge'
import { showNotice } from '../../shell/prompt'
import type { MicrophonePhase } from './send-button'

export const RECORDING_OUTSIDE_SHELL_MESSAGE = '快速录音需要在 Pemblor桌面版中使用。'
export const RECORDING_NOTICE_TITLE = '录音提示'

/** The phone number that names the account's recording folder, or null. */
function recordingPhone(): string | null {
  const session = accountClient().currentSession()
  const phone = session?.recordingPhone ?? session?.phone
  return typeof phone === 'string' && phone !== '' ? phone : null
}

export function useMicrophone() {
  const phase = ref<MicrophonePhase>('idle')

  async function start(): Promise<void> {
    if (phase.value !== 'idle') return
    if (!isInsideShell()) {
      void showNotice(RECORDING_OUTSIDE_SHELL_MESSAGE, RECORDING_NOTICE_TITLE)
      return
    }
    phase.value = 'starting'
    try {
      await startLocalRecording(recordingPhone())
    } catch (failure) {
      void showNotice(errorText(failure), RECORDING_NOTICE_TITLE)
    } finally {
      phase.value = 'idle'
    }
  }

  return { phase, start }
}
