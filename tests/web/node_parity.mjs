// One game on every platform: the desktop build and the browser's build (run by Node) play
// the same whole autoplay matches, every level with wind on and off and both store rules,
// and two matches of two people, and must write the same match log, byte for byte, and the same recording. A recording
// made by either then replays on the other, and so does the match kept with the tests.
//
//   node node_parity.mjs DESKTOP_BINARY NODE_BUILD_JS OUT_DIR [KEPT_RECORDING]
//
// Exits 77 (skipped) with the reason when the Node build is missing (web/build node).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFile } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const desktop = path.resolve(process.argv[2] || path.join(here, '../../build/dev/korvinelda'));
const nodeBuild = path.resolve(process.argv[3] || path.join(here, '../../web/node/korvinelda.js'));
const out = path.resolve(process.argv[4] || path.join(here, 'out-parity'));
const kept = process.argv[5] ? path.resolve(process.argv[5]) : null;

if (!fs.existsSync(nodeBuild) || !fs.existsSync(nodeBuild.replace(/\.js$/, '.wasm'))) {
  console.log(`SKIPPED: no Node build at ${nodeBuild} (run web/build node)`);
  process.exit(77);
}
if (!fs.existsSync(desktop)) {
  console.log(`FAILED: no desktop build at ${desktop}`);
  process.exit(1);
}
fs.rmSync(out, { recursive: true, force: true });
fs.mkdirSync(out, { recursive: true });

// A run that hangs is killed: the test always ends.
const kRunSeconds = 180;
function run(side, args) {
  const [cmd, argv] = side === 'node' ? [process.execPath, [nodeBuild, ...args]] : [desktop, args];
  return new Promise((resolve) => {
    execFile(cmd, argv, { cwd: out, timeout: kRunSeconds * 1000, maxBuffer: 1 << 24 }, (err, stdout, stderr) => {
      resolve({ code: err ? (err.killed ? 'killed' : err.code) : 0, stderr: String(stderr) });
    });
  });
}

// Runs the jobs, as many at once as there are cores.
async function all(jobs) {
  const results = new Array(jobs.length);
  let next = 0;
  const width = Math.max(1, Math.min(os.cpus().length, 8));
  await Promise.all(Array.from({ length: width }, async () => {
    while (next < jobs.length) {
      const i = next++;
      results[i] = await jobs[i]();
    }
  }));
  return results;
}

// Every level with wind off and on and both store rules, twice each: 24 matches of 3 rounds.
const matches = [];
let seed = 4100;
for (const difficulty of [0, 1, 2])
  for (const wind of [0, 1])
    for (const buy of ['varied', 'spread'])
      for (let again = 0; again < 2; ++again)
        matches.push({ name: `seed${seed}-d${difficulty}-w${wind}-${buy}`, args: ['--headless', '--autoplay', '--rounds', '3',
          '--seed', String(seed++), '--difficulty', String(difficulty), '--wind', String(wind), '--autoplay-buy', buy] });
// Two people on one device, autoplay playing both, with wind off and on.
for (const wind of [0, 1])
  matches.push({ name: `seed${seed}-people-w${wind}`, args: ['--headless', '--autoplay', '--rounds', '3', '--opponent', 'person',
    '--seed', String(seed++), '--wind', String(wind)] });

const failures = [];
const read = (f) => (fs.existsSync(path.join(out, f)) ? fs.readFileSync(path.join(out, f)) : null);
const firstDifference = (a, b) => {
  const la = a.toString().split('\n'), lb = b.toString().split('\n');
  let i = 0;
  while (i < la.length && la[i] === lb[i]) ++i;
  return `line ${i + 1}:\n  desktop: ${la[i] ?? '(end)'}\n  node:    ${lb[i] ?? '(end)'}`;
};

const played = await all(matches.flatMap((m) => ['desktop', 'node'].map((side) => () =>
  run(side, [...m.args, '--trace', `${m.name}.${side}.jsonl`, '--record', `${m.name}.${side}.krec`]).then((r) => ({ m, side, r })))));
for (const { m, side, r } of played)
  if (r.code !== 0) failures.push(`${m.name} on ${side} exited ${r.code}: ${r.stderr.trim()}`);
for (const m of matches) {
  const [td, tn] = [read(`${m.name}.desktop.jsonl`), read(`${m.name}.node.jsonl`)];
  const [rd, rn] = [read(`${m.name}.desktop.krec`), read(`${m.name}.node.krec`)];
  if (!td || !tn || td.length === 0) failures.push(`${m.name}: a match log is missing or empty`);
  else if (!td.equals(tn)) failures.push(`${m.name}: the match logs differ from ${firstDifference(td, tn)}`);
  else if (!td.toString().includes('"ev":"match_end"')) failures.push(`${m.name}: the match did not end`);
  if (rd && rn && !rd.equals(rn)) failures.push(`${m.name}: the recordings differ from ${firstDifference(rd, rn)}`);
}

// Cross replays: desktop recordings on Node, Node recordings on the desktop, the kept match on Node.
const replays = [
  ...matches.slice(0, 2).map((m) => ({ side: 'node', file: path.join(out, `${m.name}.desktop.krec`) })),
  ...matches.slice(-2).map((m) => ({ side: 'desktop', file: path.join(out, `${m.name}.node.krec`) })),
  ...(kept ? [{ side: 'node', file: kept }] : []),
];
const replayed = await all(replays.map((p) => () => run(p.side, ['--headless', '--replay', p.file]).then((r) => ({ p, r }))));
for (const { p, r } of replayed)
  if (r.code !== 0) failures.push(`${path.basename(p.file)} does not replay on ${p.side} (exit ${r.code}): ${r.stderr.trim()}`);

if (failures.length) {
  console.log(`FAILED:\n${failures.join('\n')}`);
  process.exit(1);
}
console.log(`${matches.length} matches play the same on the desktop and on Node; ${replays.length} recordings replay across`);
