// Where the page's start-up goes on the phone profile (844 x 390 at pixel ratio 3, the
// processor four times slower): a CPU profile of the page's thread from the page's loading
// to the first frame put on the page, its time by function (own time, the most first).
//
//   [LINK=MBITS] node bench/page/startup_profile.mjs [DIST_DIR] [TOP] [OUT.cpuprofile]
//
// Build the page with function names to read them (a build directory of its own):
//   emcmake cmake -S . -B build/web-prof -G Ninja -DCMAKE_BUILD_TYPE=Release \
//     -DKORV_WEB_PREFIX=$PWD/build/web-deps/prefix -DKORV_WEB_LIBS=$PWD/build/web-libs \
//     -DCMAKE_EXE_LINKER_FLAGS=--profiling-funcs
//   cmake --build build/web-prof --target korvinelda     (then DIST_DIR is build/web-prof)
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromiumOrSkip } from '../../tests/web/chromium.mjs';
import { phonePage } from './phone.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const dist = path.resolve(process.argv[2] || path.join(here, '../../web/dist'));
const top = Number(process.argv[3] || 40);
const out = process.argv[4];
const { chromium, executablePath } = await chromiumOrSkip(dist);

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const server = http.createServer((req, res) => {
  const name = path.basename(new URL(req.url, 'http://localhost').pathname) || 'index.html';
  fs.readFile(path.join(dist, name), (err, data) => {
    if (err) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { 'Content-Type': types[path.extname(name)] || 'application/octet-stream' });
    res.end(data);
  });
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const base = `http://127.0.0.1:${server.address().port}`;

const browser = await chromium.launch({
  executablePath,
  args: ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
});
try {
  // LINK=MBITS: the files over a phone's link, as in page.mjs.
  const { page, cdp, shown } = await phonePage(browser, { rate: 4, link: Number(process.env.LINK || 0) });
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
  await cdp.send('Profiler.start');
  await page.goto(`${base}/index.html?seed=1`);
  await shown;
  const { profile } = await cdp.send('Profiler.stop');
  const t = await page.evaluate(() => {
    const wasm = performance.getEntriesByType('resource').find((e) => e.name.endsWith('index.wasm'));
    return { arrived: wasm.responseEnd, first: window.firstFrame };
  });
  if (out) fs.writeFileSync(out, JSON.stringify(profile));

  // Samples between the arrival and the first frame, by the function on top, by own time.
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const self = new Map();
  let total = 0;
  for (let i = 0; i < profile.samples.length; ++i) {
    const n = byId.get(profile.samples[i]);
    const name = n.callFrame.functionName || `(${n.callFrame.url ? 'anonymous' : 'program'})`;
    const d = profile.timeDeltas[i + 1] || 0;
    self.set(name, (self.get(name) || 0) + d);
    total += d;
  }
  const rows = [...self].sort((a, b) => b[1] - a[1]).slice(0, top);
  console.log(`arrival to first frame ${((t.first - t.arrived) / 1000).toFixed(3)} s; profile ${(total / 1e6).toFixed(3)} s in all`);
  for (const [name, us] of rows) console.log(`${(us / 1000).toFixed(1).padStart(8)} ms  ${name}`);
} finally {
  await browser.close();
  server.close();
}
