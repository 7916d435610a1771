// Style writes that leave an unchanged property alone, so that layout observers do not wake themselves.

export function setStyle(element: HTMLElement, property: string, value: string): void {
  if (element.style.getPropertyValue(property) !== value) element.style.setProperty(property, value)
}

export function setStyles(element: HTMLElement, values: Record<string, string>): void {
  for (const [property, value] of Object.entries(values)) setStyle(element, property, value)
}
