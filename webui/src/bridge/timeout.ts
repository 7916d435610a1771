// Time limits for native calls a window cannot do without. A late answer after the limit is
// dropped; the limit's failure is a text like every other bridge failure.

export const DEFAULT_TIMEOUT_MESSAGE = '应用操作超时'

export function withTimeout<T>(promise: Promise<T>, ms: number, message: string = DEFAULT_TIMEOUT_MESSAGE): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const timer = setTimeout(() => reject(message), ms)
    promise.then(
      (value) => {
        clearTimeout(timer)
        resolve(value)
      },
      (reason: unknown) => {
        clearTimeout(timer)
        reject(reason)
      },
    )
  })
}
