// Measures the web build as a player gets it, on a throttled network (10 Mbit/s down and up, 40 ms latency,
// Chromium's own network emulation): the bytes the page downloads before its first frame (as sent by
// web/serve.mjs, compressed where it compresses), what comes after it, and the time from the start of the page
// load to the first frame (median of several loads, each in a fresh browser context with an empty cache).
//
//   node web/measure.mjs [LOADS]          (make web first)
import { BuildDir, launch, startServer } from './tests/browser.mjs';

const Throttle = { offline: false, latency: 40, downloadThroughput: 10e6 / 8, uploadThroughput: 10e6 / 8 };
const loads = Number(process.argv[2] || 5);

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
const server = await startServer();
const browser = await launch();
const runs = [];
try {
  for (let i = 0; i < loads; ++i) runs.push(await measureLoad(browser, server.url));
} finally {
  await browser.close();
  await server.close();
}

const first = runs[0].responses;
const before = first.filter((r) => r.beforeFirstFrame), after = first.filter((r) => !r.beforeFirstFrame);
const sum = (list) => list.reduce((n, r) => n + r.bytes, 0);
console.log(`network: ${Throttle.downloadThroughput * 8 / 1e6} Mbit/s, ${Throttle.latency} ms latency; build ${BuildDir}`);
console.log('before the first frame (bytes on the wire):');
for (const r of before) console.log(`  ${r.path.padEnd(36)} ${kb(r.bytes)}`);
console.log(`  ${'total'.padEnd(36)} ${kb(sum(before))}  (${(sum(before) / 1e6).toFixed(2)} MB)`);
console.log(`after the first frame, within 3 s: ${after.length} files, ${kb(sum(after)).trim()}`);
const times = runs.map((r) => r.ms).sort((a, b) => a - b);
console.log(`page load to first frame (headless Chromium, SwiftShader, ${loads} loads): median ` +
  `${Math.round(times[times.length >> 1])} ms, fastest ${Math.round(times[0])} ms, slowest ` +
  `${Math.round(times[times.length - 1])} ms`);
