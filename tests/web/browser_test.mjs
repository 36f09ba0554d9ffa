// The browser build, played by touch in headless Chromium: from the title through the menu
// and the match setup into a battle, one shot fired, and screenshots that show the battle and
// the crater the shot left. The page keeps a recording (?record): the pause menu saves it as
// a download, and the desktop build, when given, replays it to the frame it was saved at.
//
//   node browser_test.mjs DIST_DIR OUT_DIR [DESKTOP_BINARY]
//
// Exits 77 (skipped) with the reason when Chromium, playwright-core or the web build is
// missing. The game writes its match log to the console (?trace), which tells the test
// which screen is up and where the shell burst.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { chromiumOrSkip } from './chromium.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const dist = path.resolve(process.argv[2] || path.join(here, '../../web/dist'));
const out = path.resolve(process.argv[3] || path.join(here, 'out'));
const desktop = process.argv[4] ? path.resolve(process.argv[4]) : null;

const { chromium, executablePath: chromiumPath } = await chromiumOrSkip(dist);

// --- a PNG reader for Chromium's screenshots (8-bit RGB or RGBA, not interlaced) ---
function readPng(buf) {
  let pos = 8, w = 0, h = 0, channels = 4;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const type = buf.toString('ascii', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      w = data.readUInt32BE(0);
      h = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error('unexpected PNG format');
      channels = { 2: 3, 6: 4 }[data[9]];
    } else if (type === 'IDAT') idat.push(data);
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = w * channels;
  const px = Buffer.alloc(w * h * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < h; y++) {
    const f = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      let p = 0;
      if (f === 1) p = a;
      else if (f === 2) p = b;
      else if (f === 3) p = (a + b) >> 1;
      else if (f === 4) {
        const e = a + b - c, pa = Math.abs(e - a), pb = Math.abs(e - b), pc = Math.abs(e - c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + p) & 255;
    }
    for (let x = 0; x < w; x++) {
      for (let k = 0; k < 3; k++) px[(y * w + x) * 4 + k] = line[x * channels + k];
      px[(y * w + x) * 4 + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
    prev = line;
  }
  return { w, h, px };
}

// --- the page, served from the build ---
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const server = http.createServer((req, res) => {
  const name = path.basename(new URL(req.url, 'http://localhost').pathname) || 'index.html';
  fs.readFile(path.join(dist, name), (err, data) => {
    if (err) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(name)] || 'application/octet-stream' });
    res.end(data);
  });
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const port = server.address().port;

// A phone held sideways: wider than 5:3, so the game's screen is letterboxed left and right.
const viewport = { width: 844, height: 390 };
const scale = Math.min(viewport.width / 800, viewport.height / 480);
const left = (viewport.width - 800 * scale) / 2, top = (viewport.height - 480 * scale) / 2;
const toPage = (x, y) => ({ x: left + x * scale, y: top + y * scale });

const browser = await chromium.launch({
  executablePath: chromiumPath,
  args: ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required'],
});
let failed = null;
try {
  const context = await browser.newContext({ viewport, deviceScaleFactor: 2, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  const events = [];
  const errors = [];
  page.on('console', (m) => {
    const t = m.text();
    if (t.startsWith('{')) {
      try { events.push(JSON.parse(t)); } catch { /* not a log line */ }
    }
  });
  page.on('pageerror', (e) => errors.push(e.message));

  const waitFor = async (what, pred, ms = 20000) => {
    const end = Date.now() + ms;
    for (;;) {
      const e = events.find(pred);
      if (e) return e;
      if (errors.length) throw new Error(`page error while waiting for ${what}: ${errors[0]}`);
      if (Date.now() > end) throw new Error(`timed out waiting for ${what}; last events: ${JSON.stringify(events.slice(-5))}`);
      await page.waitForTimeout(50);
    }
  };
  const onScreen = (name) => waitFor(`the ${name} screen`, (e) => e.ev === 'screen' && e.name === name, 60000);
  const tap = async (x, y) => {
    const p = toPage(x, y);
    await page.touchscreen.tap(p.x, p.y);
  };
  const shot = async (name) => {
    const buf = await page.screenshot({ path: path.join(out, name) });
    return readPng(buf);
  };
  // The colour of a logical point of the game's screen in a screenshot (device pixels).
  const at = (img, x, y) => {
    const p = toPage(x, y);
    const i = (Math.round(p.y * 2) * img.w + Math.round(p.x * 2)) * 4;
    return [img.px[i], img.px[i + 1], img.px[i + 2]];
  };
  const differs = (a, b) => Math.abs(a[0] - b[0]) + Math.abs(a[1] - b[1]) + Math.abs(a[2] - b[2]) > 60;

  fs.mkdirSync(out, { recursive: true });
  await page.goto(`http://127.0.0.1:${port}/index.html?seed=3&trace&record`);

  // Taps (x, y) once a second until the game answers as `pred` says: a slow machine runs the
  // game's frames slower than the clock, so the test waits for the game, not for time.
  const tapUntil = async (what, x, y, pred, ms = 30000) => {
    const end = Date.now() + ms;
    for (;;) {
      await tap(x, y);
      for (let i = 0; i < 20; i++) {
        const e = events.find(pred);
        if (e) return e;
        if (errors.length) throw new Error(`page error while waiting for ${what}: ${errors[0]}`);
        await page.waitForTimeout(50);
      }
      if (Date.now() > end) throw new Error(`timed out waiting for ${what}; last events: ${JSON.stringify(events.slice(-5))}`);
    }
  };
  const screen = (name) => (e) => e.ev === 'screen' && e.name === name;

  await onScreen('title');
  await tapUntil('the menu', 700, 60, screen('menu'));  // a touch skips the title (and misses the menu's buttons)
  await tapUntil('the match setup', 400, 197, screen('room_setup'));  // "Single Player"
  await tapUntil('the battle', 497, 411, screen('room_game'));       // accept
  await page.waitForTimeout(2500);  // the tanks settle on the hillside

  const before = await shot('battle.png');
  // The battle shows: a lit sky above, the hillside below, the control bar at the bottom.
  const sky = at(before, 400, 40), hill = at(before, 400, 380), bar = at(before, 400, 470);
  if (!differs(sky, hill)) throw new Error(`no hillside under the sky: ${sky} vs ${hill}`);
  if (sky[0] + sky[1] + sky[2] < 90) throw new Error(`the sky is dark: ${sky}`);
  if (!differs(bar, sky)) throw new Error(`no control bar: ${bar}`);

  const fired = await tapUntil('the player\'s shot', 760, 445, (e) => e.ev === 'shot' && e.side === 'tank');
  // A burst after it: the player's shell, or, if that one flew off the field, one of the
  // computer's answers. Around it the picture has changed: the ground dug away, or a tank
  // dropped into the crater and its damage shown.
  const tried = new Set();
  let boom = null, last = '';
  const fresh = (x) => x.ev === 'explosion' && x.f > fired.f && !tried.has(x);
  while (!boom) {
    // Both shots may be spent without a burst worth looking at (a computer on a steep slope
    // can hit its own hull): then it is the player's turn again, and the player fires again.
    let e = null;
    for (let attempt = 0; !e; attempt++) {
      try {
        e = await waitFor('a shell\'s explosion', fresh, 30000);
      } catch (err) {
        if (attempt >= 3) throw err;
        await tap(760, 445);
      }
    }
    tried.add(e);
    await page.waitForTimeout(1500);  // the crater digs in
    const after = await shot('crater.png');
    let changed = 0, total = 0;
    for (let dy = -16; dy <= 16; dy += 4) {
      for (let dx = -16; dx <= 16; dx += 4) {
        const x = e.x + dx, y = e.y + dy;
        if (x < 0 || x >= 800 || y < 0 || y >= 420) continue;
        total++;
        if (differs(at(before, x, y), at(after, x, y))) changed++;
      }
    }
    // A single shell's crater is small, and a hit tank hides part of it as it drops in.
    if (total > 0 && changed >= Math.min(8, total / 3)) boom = e;
    else last = `(${e.x}, ${e.y}): ${changed} of ${total} points changed`;
    if (!boom && tried.size >= 6) throw new Error(`nothing changed around six bursts; the last at ${last}`);
  }
  if (errors.length) throw new Error(`page error: ${errors[0]}`);
  console.log(`ok: battle shown, shot burst at (${Math.round(boom.x)}, ${Math.round(boom.y)}), the ground around it changed; screenshots in ${out}`);

  // The pause menu saves the page's recording; the desktop replays it to where it was saved.
  await tap(680, 440);  // "Menu"
  await page.waitForTimeout(500);
  const download = page.waitForEvent('download', { timeout: 20000 });
  await tap(400, 375);  // "Save recording"
  const saved = path.join(out, 'browser.krec');
  await (await download).saveAs(saved);
  await shot('pause.png');
  const text = fs.readFileSync(saved, 'utf8');
  const touches = text.split('\n').filter((l) => /^\d+ /.test(l)).length;
  const end = /\nend (\d+)\n$/.exec(text);
  if (!text.startsWith('korvinelda-recording') || !end || touches < 4) {
    throw new Error(`the saved recording is not whole: ${touches} input lines, end ${end ? end[1] : 'missing'}`);
  }
  if (desktop) {
    try {
      execFileSync(desktop, ['--headless', '--replay', saved], { stdio: 'pipe', timeout: 120000 });
    } catch (e) {
      throw new Error(`the desktop does not replay the page's recording: ${String(e.stderr || e.message).trim()}`);
    }
    console.log(`ok: the page's recording (${touches} input lines, ${end[1]} frames) replays on the desktop`);
  } else {
    console.log(`ok: the page's recording saved (${touches} input lines, ${end[1]} frames); no desktop build to replay it`);
  }
} catch (e) {
  failed = e;
} finally {
  await browser.close();
  server.close();
}
if (failed) {
  console.error(`FAILED: ${failed.message}`);
  process.exit(1);
}
