// Measures the web build as a player gets it: the bytes needed before the title screen as served with gzip, the
// music fetched afterwards, and the time from the start of the page load to the first frame in headless Chromium
// (median of several loads).
//
//   node web/measure.mjs [LOADS]
import { readdirSync, readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { BuildDir, launch, startServer, openPage } from './tests/browser.mjs';

const FirstDownload = ['index.html', 'page.js', 'page.css', 'tarrowick.js', 'tarrowick.wasm', 'tarrowick.data',
  'tarrowick.data.js'];
const kb = (n) => (n / 1024).toFixed(1).padStart(8) + ' KiB';
let raw = 0, gz = 0;
console.log('before the first frame (raw, gzip):');
for (const f of FirstDownload) {
  const bytes = readFileSync(path.join(BuildDir, f));
  const packed = zlib.gzipSync(bytes, { level: 9 }).length;
  raw += bytes.length;
  gz += packed;
  console.log(`  ${f.padEnd(20)} ${kb(bytes.length)} ${kb(packed)}`);
}
console.log(`  ${'total'.padEnd(20)} ${kb(raw)} ${kb(gz)}  (${(gz / 1e6).toFixed(2)} MB)`);
const bgm = path.join(BuildDir, 'assets', 'BGM');
const tracks = readdirSync(bgm).map((f) => statSync(path.join(bgm, f)).size);
console.log(`music, fetched one track at a time after the first frame: ${tracks.length} tracks, ` +
  `${kb(Math.min(...tracks)).trim()} to ${kb(Math.max(...tracks)).trim()} each`);

const loads = Number(process.argv[2] || 5);
const server = await startServer();
const browser = await launch();
const times = [];
try {
  for (let i = 0; i < loads; ++i) {
    const context = await browser.newContext({ viewport: { width: 540, height: 960 } });
    const page = await openPage(context, server.url);
    await page.waitForLine(/^TRW first frame after/);
    times.push(await page.evaluate(() => window.trwFirstFrameMs));
    await context.close();
  }
} finally {
  await browser.close();
  await server.close();
}
times.sort((a, b) => a - b);
console.log(`page load to first frame (headless Chromium, SwiftShader, ${loads} loads): median ` +
  `${Math.round(times[times.length >> 1])} ms, fastest ${Math.round(times[0])} ms, slowest ` +
  `${Math.round(times[times.length - 1])} ms`);
