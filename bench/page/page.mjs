// The browser page beside a reference page, in one run of headless Chromium with software
// GL (what a browser without a usable GPU gets): CPU seconds per wall second of the whole
// browser (every process of it), frames shown per second, on the main menu (its grain
// changes every pixel every frame) and in a battle left alone, at device pixel ratios 2 and
// 3; the game's own update and drawing times from its ?stats lines; and on the phone
// profile (844 x 390 at ratio 3, the processor slowed four times) the time from the
// WebAssembly's arrival to the first frame on the page, with where it goes: until the
// game's code starts (the browser compiling and instantiating it), and from there to the
// first frame (the game's start and the first screen's art and drawing).
//
//   node bench/page/page.mjs [DIST_DIR] [SECONDS]     (web/build first; tests/web has
//                                                      playwright-core: cd tests/web && npm ci)
//   STARTUP_ONLY=1 RUNS=N node bench/page/page.mjs    the start-up alone, N runs of each
//                                                      processor speed (default 3)
//   LINK=MBITS                                         the files over a phone's link (below)
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { chromiumOrSkip } from '../../tests/web/chromium.mjs';
import { phonePage } from './phone.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const dist = path.resolve(process.argv[2] || path.join(here, '../../web/dist'));
const seconds = Number(process.argv[3] || 10);
const { chromium, executablePath: chromiumPath } = await chromiumOrSkip(dist);

// The page's files as web/serve sends them (compressed when asked), and the reference page.
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const server = http.createServer((req, res) => {
  const name = path.basename(new URL(req.url, 'http://localhost').pathname) || 'index.html';
  const file = name === 'reference.html' ? path.join(here, name) : path.join(dist, name);
  const gz = (req.headers['accept-encoding'] || '').includes('gzip') && fs.existsSync(file + '.gz');
  fs.readFile(gz ? file + '.gz' : file, (err, data) => {
    if (err) { res.writeHead(404); res.end(); return; }
    const headers = { 'Content-Type': types[path.extname(name)] || 'application/octet-stream', 'Vary': 'Accept-Encoding' };
    if (gz) headers['Content-Encoding'] = 'gzip';
    res.writeHead(200, headers);
    res.end(data);
  });
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const base = `http://127.0.0.1:${server.address().port}`;

const hz = Number(execFileSync('getconf', ['CLK_TCK']).toString());
// CPU ticks of all the descendants of a process (the browser's processes are this one's).
function treeTicks(root) {
  const kids = new Map();
  for (const d of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${d}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      kids.set(Number(d), { ppid: Number(f[1]), ticks: Number(f[11]) + Number(f[12]) });
    } catch { /* gone */ }
  }
  let sum = 0;
  const todo = [root];
  while (todo.length) {
    const p = todo.pop();
    const k = kids.get(p);
    if (k && p !== root) sum += k.ticks;
    for (const [pid, v] of kids) if (v.ppid === p) todo.push(pid);
  }
  return sum;
}

const load = () => fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
const rows = [];
const loadBefore = load();
const browser = await chromium.launch({
  executablePath: chromiumPath,
  args: ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required'],
});
const pid = process.pid;

async function measure(label, url, dpr, framesOf) {
  const context = await browser.newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: dpr, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  const stats = [];
  page.on('console', (m) => { if (m.text().startsWith('stats:')) stats.push(m.text()); });
  await page.goto(url);
  await page.waitForTimeout(4000);  // loaded, the art of the screen painted
  const f0 = await framesOf(page, stats), t0 = Date.now(), c0 = treeTicks(pid), s0 = stats.length;
  await page.waitForTimeout(seconds * 1000);
  const f1 = await framesOf(page, stats), t1 = Date.now(), c1 = treeTicks(pid);
  const cpu = (c1 - c0) / hz / ((t1 - t0) / 1000);
  const fps = (f1 - f0) / ((t1 - t0) / 1000);
  // The game's own times: the medians and the worst of the lines of the measured seconds.
  let times = '';
  const mine = stats.slice(s0).map((l) => l.match(/update ([\d.]+) ms median, ([\d.]+) worst; draw ([\d.]+) ms median, ([\d.]+) worst/)).filter(Boolean);
  if (mine.length) {
    const med = (i) => mine.map((m) => Number(m[i])).sort((a, b) => a - b)[mine.length >> 1];
    const worst = (i) => Math.max(...mine.map((m) => Number(m[i])));
    times = `update ${med(1).toFixed(3)}/${worst(2).toFixed(3)} ms, draw ${med(3).toFixed(3)}/${worst(4).toFixed(3)} ms`;
  }
  rows.push({ label, dpr, cpu, fps, times });
  await context.close();
}
// Frames shown: the reference counts its own; the game's --stats lines count its shown steps.
const refFrames = (page) => page.evaluate(() => window.framesDrawn);
const gameFrames = (page, stats) => stats.reduce((n, l) => n + Number((l.match(/(\d+) shown/) || [0, 0])[1]), 0);

const startupOnly = !!process.env.STARTUP_ONLY;
// LINK=MBITS: the phone's files come over a link of that many megabits a second (40 ms
// latency), as on a phone, so the page has loaded and settled when the WebAssembly
// arrives; unset, they come at once from this machine, the page still loading meanwhile.
const link = Number(process.env.LINK || 0);
const runs = Math.max(1, Number(process.env.RUNS || 3));
for (const dpr of startupOnly ? [] : [2, 3]) {
  await measure('reference page', `${base}/reference.html`, dpr, refFrames);
  await measure('reference, picture put', `${base}/reference.html?put`, dpr, refFrames);
  await measure('game, main menu', `${base}/index.html?seed=1&stats&screen=menu`, dpr, gameFrames);
  await measure('game, battle left alone', `${base}/index.html?seed=1&stats&screen=room_game`, dpr, gameFrames);
}

// The phone profile: from the WebAssembly's arrival to the first frame put on the page,
// the processor as it is and slowed four times (as a phone's is against this machine's).
const startUps = { 1: [], 4: [] };
for (const rate of [...Array(runs).fill(1), ...Array(runs).fill(4)]) {
  // The moment the game's code starts: the page's Module gets a hook before main runs.
  const { context, page, shown } = await phonePage(browser, {
    rate,
    link,
    before: () => {
      let module;
      Object.defineProperty(window, 'Module', {
        configurable: true,
        get() { return module; },
        set(m) {
          module = m;
          m.preRun = [].concat(m.preRun || [], [() => { window.codeStarted = performance.now(); }]);
        },
      });
    },
  });
  await page.goto(`${base}/index.html?seed=1`);
  let timer;
  await Promise.race([shown, new Promise((resolve, reject) => { timer = setTimeout(() => reject(new Error('no first frame in 60 s')), 60000); })]);
  clearTimeout(timer);
  const t = await page.evaluate(() => {
    const wasm = performance.getEntriesByType('resource').find((e) => e.name.endsWith('index.wasm'));
    return { arrived: wasm ? wasm.responseEnd : NaN, first: window.firstFrame, code: window.codeStarted };
  });
  startUps[rate].push({ total: t.first - t.arrived, code: t.code - t.arrived });
  await context.close();
}
await browser.close();
server.close();

console.log(`${seconds} s each, headless Chromium with software GL; load ${loadBefore} before, ${load()} after` +
            (link > 0 ? `; the files over ${link} Mbit/s` : ''));
console.log(`${'page'.padEnd(28)} ${'ratio'.padStart(5)} ${'CPU s/s'.padStart(8)} ${'shown/s'.padStart(8)}  game's own times (median/worst)`);
for (const r of rows) console.log(`${r.label.padEnd(28)} ${String(r.dpr).padStart(5)} ${r.cpu.toFixed(3).padStart(8)} ${r.fps.toFixed(1).padStart(8)}  ${r.times}`);
for (const dpr of [2, 3]) {
  const ref = rows.find((r) => r.dpr === dpr && r.label === 'reference page');
  const put = rows.find((r) => r.dpr === dpr && r.label === 'reference, picture put');
  for (const r of rows.filter((x) => x.dpr === dpr && x.label.startsWith('game')))
    console.log(`${r.label}, ratio ${dpr}: ${(r.cpu / ref.cpu).toFixed(2)} x the reference page, ${(r.cpu / put.cpu).toFixed(2)} x with a picture put`);
}
const secs = (ms) => (ms / 1000).toFixed(3);
for (const rate of [1, 4]) {
  const all = startUps[rate];
  console.log(`phone profile, processor ${rate}x slower: WebAssembly arrived to first frame in ${all.map((s) => secs(s.total)).join(', ')} s`);
  console.log(`    of which until the game's code starts ${all.map((s) => secs(s.code)).join(', ')} s;` +
              ` from there to the first frame ${all.map((s) => secs(s.total - s.code)).join(', ')} s`);
}
