// The browser build against the desktop build, online: korvinelda-server (which also
// serves the page) on a loopback port, a headless desktop game that makes a room and plays
// its side unattended, and the page in headless Chromium that joins the room by its code
// and plays the other side unattended, until the first round of the match ends. Mid-battle
// the page drops out twice, reloaded and then its tab closed and another opened: each time
// the new page finds its seat in the page's storage, rejoins, catches up and plays on, and
// the desktop says the other left and came back. Both write the match log (the page to its
// console): they must be the same, line for line.
//
//   node online_test.mjs DIST_DIR OUT_DIR DESKTOP_BINARY SERVER_BINARY
//
// Exits 77 (skipped) with the reason when Chromium, playwright-core or the web build is missing.
import fs from 'node:fs';
import path from 'node:path';
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { chromiumOrSkip } from './chromium.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const [dist, out, desktop, serverBin] = process.argv.slice(2).map((p) => path.resolve(p));

const { chromium, executablePath: chromiumPath } = await chromiumOrSkip(dist);
fs.mkdirSync(out, { recursive: true });

// Everything this test starts, stopped however it ends.
const children = [];
const stopAll = () => { for (const c of children) if (c.exitCode === null) c.kill('SIGKILL'); };
process.on('exit', stopAll);
const deadline = setTimeout(() => { console.error('online test: out of time'); stopAll(); process.exit(1); }, 170000);

// A process, and the first line of its standard output that matches.
function start(bin, args, match) {
  const child = spawn(bin, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  children.push(child);
  let text = '';
  child.errors = '';
  child.stderr.on('data', (d) => { child.errors += d; process.stderr.write(d); });
  const found = new Promise((resolve, reject) => {
    child.stdout.on('data', (d) => {
      text += d;
      const m = text.match(match);
      if (m) resolve(m);
    });
    child.on('exit', (code) => reject(new Error(`${path.basename(bin)} ended (${code}) before saying ${match}: ${text}`)));
  });
  return { child, found };
}

let failed = null;
const browser = await chromium.launch({
  executablePath: chromiumPath,
  args: ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required'],
});
try {
  const server = start(serverBin, ['--port', '0', '--store', 'memory', '--web', dist, '--speed', '50'], /listening on 127\.0\.0\.1:(\d+)/);
  const port = (await server.found)[1];
  const deskLog = path.join(out, 'desktop.log');
  const host = start(desktop, ['--headless', '--autoplay', '--no-save', '--server', `ws://127.0.0.1:${port}/`, '--host-room',
    '--name', 'Desk', '--rounds', '3', '--speed', '12', '--trace', deskLog], /^([A-Z0-9]{5})\n/);
  const code = (await host.found)[1];

  const context = await browser.newContext({ viewport: { width: 800, height: 480 } });
  const errors = [];
  let lines = [];
  let page = null;
  // A page of the game, its log from its first line; the seat's page needs no room code.
  const open = async (query) => {
    page = await context.newPage();
    lines = [];
    const mine = lines;
    page.on('console', (m) => { if (m.text().startsWith('{')) mine.push(m.text()); });
    // A page loaded again logs its match again from the start.
    page.on('framenavigated', (f) => { if (f === page.mainFrame()) mine.length = 0; });
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(`http://127.0.0.1:${port}/index.html?${query}`);
  };
  const rejoin = 'autoplay&speed=12&trace';
  const end = Date.now() + 150000;
  const until = async (what, done) => {
    while (!done()) {
      if (errors.length) throw new Error(`page error: ${errors[0]}`);
      if (Date.now() > end) throw new Error(`${what}; last lines: ${lines.slice(-3).join(' ')}`);
      await new Promise((r) => setTimeout(r, 100));
    }
  };
  const shots = (n) => lines.filter((l) => l.includes('"ev":"shot"')).length >= n;
  const desktopSaw = (n, word) => host.child.errors.split(`Web ${word}`).length > n;
  await open(`join=${code}&autoplay&name=Web&speed=12&trace`);
  // Mid-battle the page loads itself again...
  await until('no second shot', () => shots(2));
  await page.reload();
  await until('the desktop never saw the page leave and come back', () => desktopSaw(1, 'left') && desktopSaw(1, 'is back'));
  // ...and later its tab is closed and another opened on the same storage.
  await until('no shot after the reload', () => shots(3));
  await page.close();
  await until('the desktop never saw the tab go', () => desktopSaw(2, 'left'));
  await open(rejoin);
  await until('no round ended', () => lines.some((l) => l.includes('"ev":"round_end"')));
  if (!desktopSaw(2, 'is back')) throw new Error(`the desktop never saw the new tab come back: ${host.child.errors}`);
  await page.screenshot({ path: path.join(out, 'online-round.png') });
  await page.waitForTimeout(1500);
  await page.screenshot({ path: path.join(out, 'online-after.png') });
  // The page's log to the round's end is the desktop's, line for line.
  const upTo = (all) => all.slice(0, all.findIndex((l) => l.includes('"ev":"round_end"')) + 1);
  const web = upTo(lines);
  let desk = [];
  // The desktop may be a few seconds behind on a busy machine: up to a minute for its round to end.
  for (let i = 0; i < 600 && !desk.length; i++) {
    desk = upTo(fs.readFileSync(deskLog, 'utf8').split('\n'));
    if (!desk.length) await page.waitForTimeout(100);
  }
  if (web.length < 10 || web.join('\n') !== desk.join('\n')) {
    const i = web.findIndex((l, k) => l !== desk[k]);
    throw new Error(`the page's log differs from the desktop's at line ${i + 1}: ${web[i]} / ${desk[i]}`);
  }
  console.log(`online test: ${web.length} log lines to the first round's end, the same on both`);
} catch (e) {
  failed = e;
} finally {
  await browser.close();
  stopAll();
  clearTimeout(deadline);
}
if (failed) {
  console.error(`online test failed: ${failed.message}`);
  process.exit(1);
}
