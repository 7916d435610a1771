// How a screenshot is shown: its cropped part, at most at the crop's own width and with the crop's
// aspect ratio, with the highlight box drawn in percent of the crop; the caption and alternative text.

import type { GuidePicture, GuideTopic, PictureFacts, PictureRect } from './guide-types'

export interface PercentRect {
  left: number
  top: number
  width: number
  height: number
}

export interface PictureFrame {
  maxWidth: number
  aspectRatio: string
  /** The whole picture's place inside the crop. */
  image: PercentRect
  box: PercentRect | null
}

function cropOf(picture: PictureFacts): PictureRect {
  return picture.crop ?? { x: 0, y: 0, width: picture.width, height: picture.height }
}

function percentOf(rect: PictureRect, crop: PictureRect): PercentRect {
  return {
    left: ((rect.x - crop.x) / crop.width) * 100,
    top: ((rect.y - crop.y) / crop.height) * 100,
    width: (rect.width / crop.width) * 100,
    height: (rect.height / crop.height) * 100,
  }
}

export function pictureFrame(picture: PictureFacts): PictureFrame {
  const crop = cropOf(picture)
  return {
    maxWidth: crop.width,
    aspectRatio: `${crop.width} / ${crop.height}`,
    image: percentOf({ x: 0, y: 0, width: picture.width, height: picture.height }, crop),
    box: picture.box ? percentOf(picture.box, crop) : null,
  }
}

export const PICTURE_NOTE = '实际界面截图 · 示例内容'
export const BOXED_NOTE = ' · 框选处为操作入口'

export function pictureNote(picture: Pick<PictureFacts, 'box'>): string {
  return picture.box ? PICTURE_NOTE + BOXED_NOTE : PICTURE_NOTE
}

export function pictureAlt(topic: Pick<GuideTopic, 'title'>, picture: Pick<GuidePicture, 'title' | 'target'>): string {
  return `${topic.title}：${picture.title}。当前产品界面截图，入口：${picture.target}`
}
