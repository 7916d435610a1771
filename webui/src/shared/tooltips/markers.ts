// The attributes by which an element declares its hover and focus hint. The tooltip layer reads them;
// components set them in markup, e.g. `:data-tooltip="text"` or `v-bind="taskTitleTooltip(title)"`.

export const TOOLTIP_TEXT = 'data-tooltip'
/** A task title; the value `overflow` shows it only when long or cut off. */
export const TOOLTIP_TASK_TITLE = 'data-tooltip-task-title'
/** Shown on real pointer movement or keyboard focus, not on mere pointer-over. */
export const TOOLTIP_USER_INTENT = 'data-tooltip-user-intent'
/** Shown on pointer movement over it, never on focus. */
export const TOOLTIP_POINTER_INTENT = 'data-tooltip-pointer-intent'
/** Never shown on focus. */
export const TOOLTIP_HOVER_ONLY = 'data-tooltip-hover-only'
/** On an element or an ancestor: no hint below it. */
export const TOOLTIP_DISABLED = 'data-tooltip-disabled'

/** Attributes of a task title whose full text appears when the title is long or cut off. */
export function taskTitleTooltip(title: string): Record<string, string> {
  return { [TOOLTIP_TEXT]: title, [TOOLTIP_TASK_TITLE]: 'overflow' }
}
