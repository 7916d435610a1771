// Sends a region only when it differs from the last one that was applied: remembers the key of the
// last successful action, and forgets it on every invalidation (so a change the key cannot see is
// sent again). A failed or overtaken action leaves nothing remembered.

export class OncePerKey {
  private key: string | null = null
  private generation = 0

  invalidate(): void {
    this.generation += 1
    this.key = null
  }

  /** True at once for the remembered key; otherwise runs `action` and answers what it answered. */
  async run(key: string, action: () => Promise<boolean>): Promise<boolean> {
    if (this.key === key) return true
    const started = this.generation
    const applied = await action()
    if (applied && started === this.generation) this.key = key
    return applied
  }
}
