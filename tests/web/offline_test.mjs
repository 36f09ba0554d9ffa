// The browser build installs and plays offline, in headless Chromium: loaded once, its
// service worker keeps the page, script, WebAssembly, manifest and icons; with the network
// cut and the server stopped the page loads again from that cache and a battle is played,
// from the title to the first shot, on a gamepad (the page's, faked in the browser); the page
// dropped in the middle of it, the battle continues from the main menu; a new build served
// later takes over at the next start and its cache replaces the old one.
//
//   node offline_test.mjs DIST_DIR OUT_DIR
//
// Exits 77 (skipped) with the reason when Chromium, playwright-core or the web build is
// missing.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromiumOrSkip } from './chromium.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const dist = path.resolve(process.argv[2] || path.join(here, '../../web/dist'));
const out = path.resolve(process.argv[3] || path.join(here, 'out'));

const { chromium, executablePath: chromiumPath } = await chromiumOrSkip(dist,
  ['index.wasm', 'sw.js', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png']);

// --- the page, served from the build; `next` serves a new build of it ---
let next = false;
const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};
const requests = [];
function serve(req, res) {
  const name = path.basename(new URL(req.url, 'http://localhost').pathname) || 'index.html';
  requests.push(name);
  fs.readFile(path.join(dist, name), (err, data) => {
    if (err) {
      res.writeHead(404);
      res.end();
      return;
    }
    let body = data;
    if (next && name === 'sw.js') body = Buffer.from(data.toString().replace(/const BUILD = '([^']*)'/, "const BUILD = '$1-next'"));
    if (next && name === 'index.html') body = Buffer.from(data.toString().replace('</body>', '<!-- the next build --></body>'));
    res.writeHead(200, { 'Content-Type': types[path.extname(name)] || 'application/octet-stream' });
    res.end(body);
  });
}
let server = http.createServer(serve);
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const port = server.address().port;
const stopServer = () => new Promise((resolve) => {
  server.closeAllConnections();
  server.close(resolve);
});
const startServer = () => new Promise((resolve) => {
  server = http.createServer(serve);
  server.listen(port, '127.0.0.1', resolve);
});

// A profile of its own on the disk, as a player's browser has (a private window installs nothing).
fs.mkdirSync(out, { recursive: true });
const profile = fs.mkdtempSync(path.join(out, 'profile-'));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: chromiumPath,
  args: ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required'],
  viewport: { width: 800, height: 480 },
  hasTouch: true,
  isMobile: true,
});
// A gamepad of the standard layout, whose buttons the test holds down through window.pad.
await context.addInitScript(() => {
  const buttons = Array.from({ length: 17 }, () => ({ pressed: false, value: 0 }));
  window.pad = { buttons, axes: [0, 0, 0, 0] };
  const gamepad = { id: 'test pad', index: 0, connected: true, mapping: 'standard', buttons, axes: window.pad.axes };
  navigator.getGamepads = () => [gamepad];
});
let failed = null;
try {
  const page = context.pages()[0] || await context.newPage();
  let events = [];
  const errors = [];
  const said = [];  // the game's own lines on standard error
  page.on('console', (m) => {
    const t = m.text();
    if (t.startsWith('korvinelda:')) said.push(t);
    if (t.startsWith('{')) {
      try { events.push(JSON.parse(t)); } catch { /* not a log line */ }
    }
  });
  page.on('pageerror', (e) => errors.push(e.message));
  const until = async (what, test, ms = 30000) => {
    const end = Date.now() + ms;
    for (;;) {
      let got = null;
      try {
        got = await test();
      } catch (e) {
        // The page loading itself again (a new build taking over) ends what was asked of it.
        if (!/context was destroyed|navigat/i.test(e.message)) throw e;
      }
      if (got) return got;
      if (errors.length) throw new Error(`page error while waiting for ${what}: ${errors[0]}`);
      if (Date.now() > end) throw new Error(`timed out waiting for ${what}; last events: ${JSON.stringify(events.slice(-4))}`);
      await page.waitForTimeout(100);
    }
  };
  const screen = (name) => () => events.find((e) => e.ev === 'screen' && e.name === name);
  const cached = () => page.evaluate(async () => {
    const names = await caches.keys();
    const files = [];
    for (const n of names) for (const r of await (await caches.open(n)).keys()) files.push(new URL(r.url).pathname);
    return { names, files };
  });
  // Presses a pad button (0 is A) about once a second until the game answers: a slow
  // machine runs the game's frames slower than the clock.
  const padUntil = async (what, button, test) => until(what, async () => {
    await page.evaluate((b) => { window.pad.buttons[b].pressed = true; window.pad.buttons[b].value = 1; }, button);
    await page.waitForTimeout(250);
    await page.evaluate((b) => { window.pad.buttons[b].pressed = false; window.pad.buttons[b].value = 0; }, button);
    for (let i = 0; i < 8; i++) {
      if (test()) return test();
      await page.waitForTimeout(100);
    }
    return null;
  }, 60000);

  // 1. Online, once: the worker installs, takes charge of the page and keeps every file.
  await page.goto(`http://127.0.0.1:${port}/index.html?seed=4&trace`);
  await until('the title', screen('title'));
  await until('the service worker in charge', () => page.evaluate(() => !!navigator.serviceWorker.controller));
  const first = await until('every file in the cache', async () => {
    const c = await cached();
    const want = ['/', '/index.html', '/index.js', '/index.wasm', '/manifest.webmanifest', '/icon-192.png', '/icon-512.png'];
    return want.every((f) => c.files.includes(f)) ? c : null;
  });
  if (first.names.length !== 1) throw new Error(`one cache expected, found ${first.names}`);
  // Chromium would offer to install it: the manifest, its icons and the worker pass.
  const cdp = await context.newCDPSession(page);
  let why = [];
  await until('the page found installable', async () => {
    why = (await cdp.send('Page.getInstallabilityErrors')).installabilityErrors;
    return why.length === 0;
  }, 20000).catch(() => {
    throw new Error(`not installable: ${JSON.stringify(why)}`);
  });
  const icons = JSON.parse((await cdp.send('Page.getAppManifest')).data || '{}').icons || [];
  if (icons.length < 2) throw new Error(`the manifest's icons: ${JSON.stringify(icons)}`);

  // 2. Offline, the server gone: the page loads again from the cache and a battle is played.
  await context.setOffline(true);
  await stopServer();
  requests.length = 0;
  events = [];
  await page.reload();
  await until('the title, offline', screen('title'), 60000);
  // A skips the title, presses "Single Player", then the setup's accept, where the focus
  // opens, then fires.
  await padUntil('the menu', 0, screen('menu'));
  await page.waitForTimeout(1500);  // the menu's buttons slide in
  await padUntil('the match setup', 0, screen('room_setup'));
  await padUntil('the battle', 0, screen('room_game'));
  await page.waitForTimeout(2500);
  const shot = await padUntil('the player\'s shot', 0, () => events.find((e) => e.ev === 'shot' && e.side === 'tank'));
  await page.waitForTimeout(1000);
  await page.screenshot({ path: path.join(out, 'offline-battle.png') });

  // The page dropped in the middle of the battle, as a phone's browser does: started again,
  // its menu offers to continue, and A takes the battle up where it stood (the page loads
  // itself once more for it, and replays the match as far as it went, the same shot first).
  events = [];
  await page.reload();
  await until('the title, after the page was dropped', screen('title'), 60000);
  await padUntil('the menu', 0, screen('menu'));
  await page.waitForTimeout(1500);  // the menu's buttons slide in; the first is "Continue match"
  await page.screenshot({ path: path.join(out, 'continue-menu.png') });
  events = [];
  await page.evaluate(() => { window.pad.buttons[0].pressed = true; window.pad.buttons[0].value = 1; });
  await page.waitForTimeout(250);
  await page.evaluate(() => { window.pad.buttons[0].pressed = false; window.pad.buttons[0].value = 0; });
  await until('the battle taken up again', () => events.find((e) => e.ev === 'shot' && e.side === 'tank' && e.f === shot.f),
              60000);
  // Caught up and handed back, it plays on: the computer answers the shot.
  await until('the computer\'s answer', () => events.find((e) => e.ev === 'shot' && e.side === 'enemy' && e.f > shot.f), 60000);
  const refused = said.find((t) => /cannot be continued/.test(t));
  if (refused) throw new Error(refused);
  await page.screenshot({ path: path.join(out, 'continued-battle.png') });
  if (requests.length) throw new Error(`the server was asked for ${requests} while it was down`);

  // 3. A new build: back online, the next start finds it, installs it beside the old one;
  // the start after that hands over to it and loads its page, and the old cache goes.
  next = true;
  await startServer();
  await context.setOffline(false);
  events = [];
  await page.reload();
  await until('the title again', screen('title'), 60000);
  await until('the new build waiting', () => page.evaluate(async () => !!(await navigator.serviceWorker.getRegistration())?.waiting));
  // The page waits 3 s for the new worker to take over; on a loaded machine that can take
  // longer, and then the page starts on the old build and the new one takes over at the
  // start after: a start or two more are allowed for it.
  for (let tries = 1; ; ++tries) {
    await page.reload();
    try {
      await until('the new build\'s page', () => page.evaluate(() => document.documentElement.innerHTML.includes('the next build')), 30000);
      break;
    } catch (e) {
      if (tries === 3 || !/timed out/.test(e.message)) throw e;
    }
  }
  const after = await until('the old cache gone', async () => {
    const c = await cached();
    return c.names.length === 1 && c.names[0] === `${first.names[0]}-next` ? c : null;
  });
  if (!after.files.includes('/index.wasm')) throw new Error('the new cache lacks the WebAssembly');
  await until('the title of the new build', screen('title'), 60000);
  if (errors.length) throw new Error(`page error: ${errors[0]}`);
  console.log(`ok: cached ${first.files.length} files as ${first.names[0]}, played a battle offline on the gamepad, continued it after the page was dropped, then took the next build`);
} catch (e) {
  failed = e;
} finally {
  await context.close();
  await stopServer().catch(() => {});
  fs.rmSync(profile, { recursive: true, force: true });
}
if (failed) {
  console.error(`FAILED: ${failed.message}`);
  process.exit(1);
}
