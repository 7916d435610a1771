// The image preview window, opened on a raw image source (a data URL) rather than a stored image.

import { invoke, isInsideShell } from './native'

/** The attachment id the preview takes when it shows `imageSrc` itself. */
export const RAW_IMAGE_PREVIEW_ID = '00000000000000000000000000000000'
export const PREVIEW_UNSUPPORTED_MESSAGE = '当前环境不支持独立图片预览'

export async function showImageSourcePreview(imageSrc: string): Promise<void> {
  if (!isInsideShell()) throw new Error(PREVIEW_UNSUPPORTED_MESSAGE)
  await invoke<null>('show_note_image_preview', { attachmentId: RAW_IMAGE_PREVIEW_ID, attachmentIds: [], imageSrc })
}
