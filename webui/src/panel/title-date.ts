// Today's date as the title bar shows it: "12月18日 周五".

const WEEKDAYS = ['周日', '周一', '周二', '周三', '周四', '周五', '周六']

export function titleDate(day: Date): string {
  return `${day.getMonth() + 1}月${day.getDate()}日 ${WEEKDAYS[day.getDay()]}`
}

export const DOCK_MODE_NAMES: Record<string, string> = {
  'top-rail': '顶部保留页签',
  'top-hidden': '顶部完全隐藏',
  'right-hidden': '右侧完全隐藏',
  'left-hidden': '左侧完全隐藏',
  'left-rail': '左侧保留页签',
  rail: '右侧保留页签',
}

export function autoCollapseTooltip(mode: unknown, on: boolean): string {
  const name = DOCK_MODE_NAMES[String(mode)] ?? DOCK_MODE_NAMES.rail
  return `${name}：自动收起${on ? '已开启' : '已关闭'}`
}
