// Which desktop the page runs on, as far as the web UI has to care (time limits, root marks).

interface NavigatorWithUAData {
  userAgentData?: { platform?: string }
  platform?: string
}

export function isMacPlatform(nav: NavigatorWithUAData | undefined = globalThis.navigator): boolean {
  const name = nav?.userAgentData?.platform || nav?.platform || ''
  return /^mac/i.test(name)
}
