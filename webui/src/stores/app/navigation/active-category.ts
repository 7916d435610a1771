// The category the panel shows: the live category the setting `activeCategoryId` names, else the
// first on the rail. Only the setting is saved; showing a category here saves nothing by itself.

import { computed, type Ref } from 'vue'
import { todoCategory } from '../../../model/actions/notes'
import { activeCategoryOf, isNotesMode, isTodoMode } from '../../../model/navigation/active-category'
import type { AppSnapshot, CategoryRecord } from '../../../model/records'

export function createActiveCategory(snapshot: Ref<AppSnapshot>) {
  const settings = computed(() => snapshot.value.settings)
  const activeCategory = computed(() => activeCategoryOf(snapshot.value))
  const todoModeActive = computed(() => isTodoMode(activeCategory.value))
  const notesModeActive = computed(() => isNotesMode(activeCategory.value))

  function categoryById(id: string): CategoryRecord | undefined {
    return snapshot.value.categories.find((category) => category.id === id)
  }

  function todoCategoryId(): string | null {
    return todoCategory(snapshot.value.categories)?.id ?? null
  }

  /** Shows a live category without the side effects of activating it; saved with the next write. */
  function showCategory(id: string): void {
    if (snapshot.value.settings.activeCategoryId !== id) snapshot.value.settings.activeCategoryId = id
  }

  return { settings, activeCategory, isTodoMode: todoModeActive, isNotesMode: notesModeActive, categoryById, todoCategoryId, showCategory }
}

export type ActiveCategory = ReturnType<typeof createActiveCategory>
