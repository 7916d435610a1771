// Where the web view's own road sends account requests: the service base URL of the shell's
// settings (which development builds take from the environment), else the built-in host.

import { shellServiceBaseUrl } from '../bridge'

const DEFAULT_SERVICE_BASE_URL = 'https://api.velmora.cn'

/** The service base URL: the `https` scheme and the API host, with no trailing slash. */
export async function serviceBaseUrl(): Promise<string> {
  return shellServiceBaseUrl() ?? DEFAULT_SERVICE_BASE_URL
}
