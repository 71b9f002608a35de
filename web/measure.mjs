// Measures the web build as a player gets it, on a throttled network (10 Mbit/s down and up, 40 ms latency,
// Chromium's own network emulation): the bytes the page downloads before its first frame (as sent by
// web/serve.mjs, compressed where it compresses), what comes after it, and the time from the start of the page
// load to the first frame (median of several loads, each in a fresh browser context with an empty cache).
//
//   node web/measure.mjs [LOADS] [OTHER_DIST ROUNDS]          (make web first)
//
// With OTHER_DIST (another build's published folder, dist/, served as it is) both are measured in one browser,
// in ROUNDS alternating rounds of LOADS loads each, for a before/after table on a machine whose load drifts: each
// round's median per build, then the median of those medians.
import path from 'node:path';
import { BuildDir, DistDir, launch } from './tests/browser.mjs';
import { serve } from './serve.mjs';

const Throttle = { offline: false, latency: 40, downloadThroughput: 10e6 / 8, uploadThroughput: 10e6 / 8 };
const loads = Number(process.argv[2] || 5);
const other = process.argv[3] ? path.resolve(process.argv[3]) : null;
const rounds = other ? Number(process.argv[4] || 6) : 1;

// One load: the first-frame time, and every response's path, encoded (wire) size and whether it finished
// before the first frame.
async function measureLoad(browser, url) {
  const context = await browser.newContext({ viewport: { width: 540, height: 960 } });
  await context.route(/^(?!http:\/\/127\.0\.0\.1[:/]).*/, (route) => route.abort());
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  await cdp.send('Network.emulateNetworkConditions', Throttle);
  const urls = new Map();
  const responses = [];
  let firstFrame = false;
  cdp.on('Network.requestWillBeSent', (e) => urls.set(e.requestId, e.request.url));
  cdp.on('Network.loadingFinished', (e) => {
    const u = urls.get(e.requestId);
    // The page runs its downloaded scripts from blob: addresses; those are no transfers.
    if (u && !u.startsWith('blob:')) responses.push({ path: new URL(u).pathname, bytes: e.encodedDataLength, beforeFirstFrame: !firstFrame });
  });
  const frameLine = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('no first frame within 60 s')), 60000);
    page.on('console', (msg) => {
      if (/^TRW first frame after/.test(msg.text())) {
        firstFrame = true;
        clearTimeout(timer);
        resolve();
      }
    });
  });
  await page.goto(url);
  await frameLine;
  const ms = await page.evaluate(() => window.trwFirstFrameMs);
  // What the page goes on to fetch by itself in the next seconds (the deferred files).
  await page.waitForTimeout(3000);
  await context.close();
  return { ms, responses };
}

const kb = (n) => (n / 1024).toFixed(1).padStart(8) + ' KiB';
const sum = (list) => list.reduce((n, r) => n + r.bytes, 0);
const median = (values) => {
  const v = [...values].sort((a, b) => a - b);
  return v.length % 2 ? v[v.length >> 1] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
};

const builds = [{ name: 'this build', root: DistDir }];
if (other) builds.push({ name: other, root: other });
const browser = await launch();
try {
  for (const b of builds) {
    b.server = await serve({ root: b.root });
    b.runs = [];
    b.roundMedians = [];
  }
  for (let round = 0; round < rounds; ++round) {
    // Alternating which goes first, so neither always meets the machine in the same state.
    const order = round % 2 ? [...builds].reverse() : builds;
    for (const b of order) {
      const times = [];
      for (let i = 0; i < loads; ++i) {
        const run = await measureLoad(browser, b.server.url);
        b.runs.push(run);
        times.push(run.ms);
      }
      b.roundMedians.push(median(times));
    }
  }
} finally {
  await browser.close();
  for (const b of builds) await b.server?.close();
}

console.log(`network: ${Throttle.downloadThroughput * 8 / 1e6} Mbit/s, ${Throttle.latency} ms latency`);
for (const b of builds) {
  const first = b.runs[0].responses;
  const before = first.filter((r) => r.beforeFirstFrame), after = first.filter((r) => !r.beforeFirstFrame);
  console.log(`${b.name === 'this build' ? `this build (${BuildDir})` : b.name}:`);
  console.log('  before the first frame (bytes on the wire):');
  for (const r of before) console.log(`    ${r.path.padEnd(36)} ${kb(r.bytes)}`);
  console.log(`    ${'total'.padEnd(36)} ${kb(sum(before))}  (${(sum(before) / 1e6).toFixed(2)} MB)`);
  console.log(`  after the first frame, within 3 s: ${after.length} files, ${kb(sum(after)).trim()}`);
  const times = b.runs.map((r) => r.ms).sort((x, y) => x - y);
  console.log(`  page load to first frame (headless Chromium, SwiftShader, ${times.length} loads): median ` +
    `${Math.round(median(times))} ms, fastest ${Math.round(times[0])} ms, slowest ` +
    `${Math.round(times[times.length - 1])} ms`);
  if (other) {
    console.log(`  medians of the ${rounds} rounds: ${b.roundMedians.map(Math.round).join(', ')} ms; their median ` +
      `${Math.round(median(b.roundMedians))} ms, the calmest round ${Math.round(Math.min(...b.roundMedians))} ms`);
  }
}
if (other) {
  const [a, b] = builds.map((x) => median(x.roundMedians));
  console.log(`ratio this build / other: ${(a / b).toFixed(2)} (median of round medians)`);
}
