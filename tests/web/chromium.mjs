// What every run in a browser needs first: a Chromium to run, and playwright-core to drive
// it. A test that lacks either is skipped (exit 77) with the reason; so is one whose web
// build is missing.
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));

export function skip(why) {
  console.log(`SKIPPED: ${why}`);
  process.exit(77);
}

// $CHROMIUM, else the first Chromium on PATH; null when there is none.
export function findChromium() {
  if (process.env.CHROMIUM && fs.existsSync(process.env.CHROMIUM)) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch { /* not this one */ }
  }
  return null;
}

// Playwright's chromium and the browser to launch with it; `files` must all be in `dist`.
export async function chromiumOrSkip(dist, files = ['index.wasm']) {
  const executablePath = findChromium();
  if (!executablePath) skip('no Chromium on PATH (Debian: apt-get install chromium)');
  for (const f of files)
    if (!fs.existsSync(path.join(dist, f))) skip(`no ${f} in ${dist} (run web/build)`);
  try {
    const { chromium } = await import(path.join(here, 'node_modules/playwright-core/index.mjs'));
    return { chromium, executablePath };
  } catch {
    return skip('playwright-core is not installed (run: cd tests/web && npm ci)');
  }
}
