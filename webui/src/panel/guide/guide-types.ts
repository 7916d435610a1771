// The shape of the usage guide: chapters of topics, each topic a path to a feature with ordered steps
// or unordered choices, and the screenshots shown beside a step.

export interface GuideLine {
  label: string
  text: string
}

export interface GuideTopic {
  title: string
  /** The path to the feature, shown after "入口". */
  entry: string
  summary?: string
  steps?: GuideLine[]
  choices?: GuideLine[]
  /** Shown after "记住". */
  tip?: string
}

export interface GuideChapter {
  id: string
  title: string
  items: GuideTopic[]
}

/** A rectangle in picture pixels. */
export interface PictureRect {
  x: number
  y: number
  width: number
  height: number
}

/** What the screenshot script records of each picture it wrote. */
export interface PictureFacts {
  width: number
  height: number
  box?: PictureRect
  crop?: PictureRect
}

export interface GuidePicture extends PictureFacts {
  name: string
  src: string
  /** The caption. */
  title: string
  /** The entry of the topic the picture belongs to. */
  target: string
}
