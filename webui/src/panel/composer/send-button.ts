// What the composer's send button is at a given moment: the microphone for an empty input, the
// recording's stop or progress, or the way the typed to-do is created.

export type MicrophonePhase = 'idle' | 'starting' | 'recording' | 'saving'

export interface SendButtonState {
  quickRecordingEnabled: boolean
  /** The input holds nothing but blanks. */
  empty: boolean
  composing: boolean
  microphone: MicrophonePhase
  /** Some recognised item takes effect on submission. */
  adopted: boolean
}

export type SendButtonAction = 'record' | 'stop-recording' | 'busy' | 'submit'

export interface SendButton {
  action: SendButtonAction
  label: string
  disabled: boolean
}

export function sendButtonOf(state: SendButtonState): SendButton {
  if (state.microphone === 'starting') return { action: 'busy', label: '正在打开麦克风', disabled: true }
  if (state.microphone === 'saving') return { action: 'busy', label: '正在保存录音', disabled: true }
  if (state.microphone === 'recording') return { action: 'stop-recording', label: '停止并保存录音', disabled: false }
  if (state.quickRecordingEnabled && state.empty && !state.composing) return { action: 'record', label: '开始录音', disabled: false }
  if (state.adopted) return { action: 'submit', label: '应用识别结果并创建待办', disabled: false }
  return { action: 'submit', label: '添加待办', disabled: state.empty }
}
