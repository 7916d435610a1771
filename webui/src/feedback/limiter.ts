// Runs at most `limit` tasks at once; the others wait in the order they came.

export function createLimiter(limit: number): <T>(task: () => Promise<T>) => Promise<T> {
  let running = 0
  const waiting: (() => void)[] = []
  // A finished task hands its slot straight to the next waiting one, so that a newcomer cannot
  // slip in between and run a third task.
  const release = () => {
    const next = waiting.shift()
    if (next) next()
    else running -= 1
  }
  return async <T>(task: () => Promise<T>): Promise<T> => {
    if (running >= limit) await new Promise<void>((resolve) => waiting.push(resolve))
    else running += 1
    try {
      return await task()
    } finally {
      release()
    }
  }
}
