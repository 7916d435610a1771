// The image strip's side of an item's remark: which images it shows and how deleting one changes
// the stored document. A document that does not exist yet is made as the to-do editor makes it
// (the notes, then the images), so that deleting an image never drops the notes.

import {
  initialRemarkDocument,
  parseRemarkDocument,
  remarkDocumentText,
  stripImagesInOrder,
  withoutRemarkImage,
  type TodoImage,
} from '../../model/todo-remark'
import { listTodoImages, loadTodoLocalRemark, saveTodoLocalRemark } from '../../bridge'

export const STRIP_DELETE_SOURCE = 'list-image-delete'
/** Sent on the page when an item's remark document changed, so that its row reads it again. */
export const LIST_REMARK_CHANGED_EVENT = 'velmora-list-remark-changed'

export interface StripItem {
  todoId: string
  stepId: string | null
  /** The record's plain notes. */
  notes: string
}

/** The images the strip shows, in the document's order. */
export async function loadStripImages(item: StripItem): Promise<TodoImage[]> {
  const [images, stored] = await Promise.all([listTodoImages(item.todoId, item.stepId), loadTodoLocalRemark(item.todoId, item.stepId)])
  return stripImagesInOrder(parseRemarkDocument(stored), images)
}

/** Removes the image from the item's remark document and stores it. */
export async function deleteStripImage(item: StripItem, imageId: string): Promise<void> {
  const [images, stored] = await Promise.all([listTodoImages(item.todoId, item.stepId), loadTodoLocalRemark(item.todoId, item.stepId)])
  const document = parseRemarkDocument(stored) ?? initialRemarkDocument(item.notes, images)
  const next = withoutRemarkImage(document, imageId)
  await saveTodoLocalRemark({ todoId: item.todoId, stepId: item.stepId, source: STRIP_DELETE_SOURCE }, remarkDocumentText(next))
}
