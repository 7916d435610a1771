// Thumbnails of to-do images for the list's strips: each image is scaled down to fit 384 × 288 px
// (never enlarged) and kept as a PNG, and no more than two are made at a time across every strip.
// Work whose strip left the screen is dropped before it starts and between its steps.

import { readTodoImage } from '../../bridge'
import type { TodoImage } from '../../model/todo-remark'

export const THUMB_WIDTH = 384
export const THUMB_HEIGHT = 288
export const THUMB_CONCURRENCY = 2
export const THUMB_MAKE_FAILED = '无法生成图片缩略图'
export const THUMB_READ_FAILED = '无法读取图片缩略图'

/** The size that fits `width` × `height` into the box without enlarging it. */
export function fitWithin(width: number, height: number, maxWidth = THUMB_WIDTH, maxHeight = THUMB_HEIGHT): { width: number; height: number } {
  if (!(width > 0) || !(height > 0)) return { width: 0, height: 0 }
  const factor = Math.min(1, maxWidth / width, maxHeight / height)
  return { width: Math.max(1, Math.round(width * factor)), height: Math.max(1, Math.round(height * factor)) }
}

/** Runs tasks at most `limit` at a time, in the order they were asked for. */
export function createLimiter(limit: number) {
  let running = 0
  const waiting: (() => void)[] = []

  function next(): void {
    if (running >= limit) return
    const start = waiting.shift()
    if (start) start()
  }

  function run<T>(task: () => Promise<T>): Promise<T> {
    return new Promise<T>((resolve, reject) => {
      waiting.push(() => {
        running += 1
        task()
          .then(resolve, reject)
          .finally(() => {
            running -= 1
            next()
          })
      })
      next()
    })
  }

  return { run, active: () => running, queued: () => waiting.length }
}

const limiter = createLimiter(THUMB_CONCURRENCY)

async function scaleToPng(blob: Blob): Promise<Blob> {
  let bitmap: ImageBitmap
  try {
    bitmap = await createImageBitmap(blob)
  } catch {
    throw THUMB_READ_FAILED
  }
  try {
    const size = fitWithin(bitmap.width, bitmap.height)
    const canvas = document.createElement('canvas')
    canvas.width = size.width
    canvas.height = size.height
    const context = canvas.getContext('2d')
    if (!context) throw THUMB_MAKE_FAILED
    context.drawImage(bitmap, 0, 0, size.width, size.height)
    const png = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/png'))
    if (!png) throw THUMB_MAKE_FAILED
    return png
  } finally {
    bitmap.close()
  }
}

/**
 * An object URL of the image's thumbnail (the caller revokes it), or null when the work was
 * abandoned. Fails with the image reader's text or one of the thumbnail texts.
 */
export function makeThumbnail(image: TodoImage, abandoned: () => boolean): Promise<string | null> {
  return limiter.run(async () => {
    if (abandoned()) return null
    let blob: Blob
    try {
      blob = await readTodoImage(image, abandoned)
    } catch (reason) {
      if (reason === null) return null
      throw reason
    }
    if (abandoned()) return null
    const png = await scaleToPng(blob)
    return abandoned() ? null : URL.createObjectURL(png)
  })
}
