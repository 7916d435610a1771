// The screenshots built into the program: each WebP file in the picture folder with the facts the
// screenshot script recorded for it. A picture the script has not taken yet is simply absent.

import type { GuidePicture, GuideTopic, PictureFacts } from './guide-types'
import { PICTURE_TITLES, type PictureName } from './picture-catalog'
import { topicPictureNames } from './picture-choice'
import recorded from './pictures/pictures.json'

export interface PictureFile {
  src: string
  facts: PictureFacts
}

export type PictureFiles = ReadonlyMap<string, PictureFile>

const urls = import.meta.glob<string>('./pictures/*.webp', { eager: true, query: '?url', import: 'default' })

function isFacts(value: unknown): value is PictureFacts {
  const facts = value as Partial<PictureFacts> | null
  return !!facts && Number(facts.width) > 0 && Number(facts.height) > 0
}

/** Files that exist and have their facts recorded. */
export function pictureFiles(found: Record<string, string>, facts: Record<string, unknown>): PictureFiles {
  const files = new Map<string, PictureFile>()
  for (const [path, src] of Object.entries(found)) {
    const name = path.replace(/^.*\//, '').replace(/\.webp$/, '')
    const known = facts[name]
    if (isFacts(known)) files.set(name, { src, facts: known })
  }
  return files
}

export const builtInPictures: PictureFiles = pictureFiles(urls, recorded as Record<string, unknown>)

/** The pictures shown beside each line of the topic, leaving out those not taken. */
export function topicPictures(topic: GuideTopic, files: PictureFiles = builtInPictures): GuidePicture[][] {
  return topicPictureNames(topic).map((names) =>
    names.flatMap((name: PictureName) => {
      const file = files.get(name)
      return file ? [{ ...file.facts, name, src: file.src, title: PICTURE_TITLES[name], target: topic.entry }] : []
    }),
  )
}
