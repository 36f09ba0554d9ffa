// A rejoin's catch-up in the browser: the page plays an online match against a headless
// desktop game through korvinelda-server (which serves the page) on a loopback port, both
// sides unattended at 60 times real time, and FRAMES frames in (36,000: ten minutes of play)
// the page is loaded again. It finds its seat in the page's storage, rejoins, fetches the
// match's input and plays it from frame 0; with ?stats it says on the console how long that
// took. Every run plays the same match (the server's --match-seed), in headless Chromium
// with software GL; PROFILE=phone slows the processor four times, as on a phone.
//
//   node bench/page/rejoin.mjs DIST_DIR DESKTOP_BINARY SERVER_BINARY [FRAMES] [RUNS]
//   (web/build first; tests/web has playwright-core: cd tests/web && npm ci)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { chromiumOrSkip } from '../../tests/web/chromium.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const [dist, desktop, serverBin] = process.argv.slice(2, 5).map((p) => path.resolve(p));
const frames = Number(process.argv[5] || 36000);
const runs = Number(process.argv[6] || 3);
const { chromium, executablePath: chromiumPath } = await chromiumOrSkip(dist);
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'korv-rejoin-'));

const children = [];
const stopAll = () => { for (const c of children) if (c.exitCode === null) c.kill('SIGKILL'); };
process.on('exit', () => { stopAll(); fs.rmSync(tmp, { recursive: true, force: true }); });
setTimeout(() => { console.error('rejoin bench: out of time'); process.exit(1); }, 120000 * runs).unref();

// A process, and the first line of its standard output that matches.
function start(bin, args, match) {
  const child = spawn(bin, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  children.push(child);
  let text = '';
  child.stderr.on('data', () => {});
  const found = new Promise((resolve, reject) => {
    child.stdout.on('data', (d) => {
      text += d;
      const m = text.match(match);
      if (m) resolve(m);
    });
    child.on('exit', (code) => reject(new Error(`${path.basename(bin)} ended (${code}) before saying ${match}`)));
  });
  return { child, found };
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// The last frame a match log written as it goes has reached.
const reached = (file) => {
  if (!fs.existsSync(file)) return 0;
  const m = fs.readFileSync(file, 'utf8').trimEnd().split('\n').pop().match(/^\{"f":(\d+)/);
  return m ? Number(m[1]) : 0;
};

const browser = await chromium.launch({
  executablePath: chromiumPath,
  args: ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
});
const server = start(serverBin, ['--port', '0', '--store', 'memory', '--web', dist, '--speed', '1000',
  '--match-seed', '7', '--max-rooms', '100'], /listening on 127\.0\.0\.1:(\d+)/);
const port = (await server.found)[1];
for (let run = 1; run <= runs; run++) {
  const deskLog = path.join(tmp, `desk${run}.log`);
  const host = start(desktop, ['--headless', '--autoplay', '--no-save', '--server', `ws://127.0.0.1:${port}/`,
    '--host-room', '--name', 'Desk', '--rounds', '30', '--speed', '60', '--trace', deskLog], /^([A-Z0-9]{5})\n/);
  const code = (await host.found)[1];
  const context = await browser.newContext({ viewport: { width: 800, height: 480 } });
  const page = await context.newPage();
  if (process.env.PROFILE === 'phone') {
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  }
  let said = null;
  page.on('console', (m) => {
    const found = m.text().match(/caught up (\d+) frames in ([\d.]+) s \(([\d.]+) s of CPU\)/);
    if (found) said = found;
  });
  await page.goto(`http://127.0.0.1:${port}/index.html?join=${code}&autoplay&name=Web&speed=60`);
  const until = Date.now() + 90000;
  while (reached(deskLog) < frames && Date.now() < until) await sleep(50);
  const at = reached(deskLog);
  await page.goto(`http://127.0.0.1:${port}/index.html?autoplay&speed=60&stats`);
  const told = Date.now() + 60000;
  while (!said && Date.now() < told) await sleep(50);
  console.log(said ? `run ${run}: reloaded at frame ${at}; caught up ${said[1]} frames in ${said[2]} s`
    : `run ${run}: reloaded at frame ${at}; no catch-up said within a minute`);
  await context.close();
  host.child.kill('SIGKILL');
}
await browser.close();
process.exit(0);
