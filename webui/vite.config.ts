/// <reference types="vitest/config" />
// Build of the web UI that the native program embeds. The page is served under a content security
// policy that allows no inline script, so nothing may be inlined: no module-preload polyfill (Vite
// would emit it as an inline script) and no assets turned into data: URLs.
import { defineConfig } from 'vite'
import vue from '@vitejs/plugin-vue'

export default defineConfig({
  base: '/',
  plugins: [vue()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
  },
  test: {
    environment: 'happy-dom',
    include: ['tests/**/*.test.ts'],
  },
})
