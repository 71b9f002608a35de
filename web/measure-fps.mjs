// Measures the frame rate of the page as a high-density phone gets it: a 360x640 view at device pixel ratio 3,
// with the CPU slowed 4x by Chromium's own throttling, a game in play (the autostart routine) for a stretch of
// seconds. Frames are counted by the browser's animation frames, which pace the game's loop. Prints the median of
// two-second samples after a warm-up, and the drawing buffer's size at the end.
//
//   node web/measure-fps.mjs [OTHER_FOLDER] [SECONDS]
//
// With OTHER_FOLDER (a web build's folder, served as it is) the same is measured there too, in the same run and
// alternately, for a before/after table.
import path from 'node:path';
import { DistDir, launch, openPage } from './tests/browser.mjs';
import { serve } from './serve.mjs';

const other = process.argv[2] ? path.resolve(process.argv[2]) : null;
const seconds = Number(process.argv[3] || 24);
const rounds = 3;
const WarmupS = 6;

async function measure(browser, url) {
  const context = await browser.newContext({ viewport: { width: 360, height: 640 }, deviceScaleFactor: 3 });
  try {
    const page = await openPage(context, 'about:blank');
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    await page.goto(url + '?selftest=autostart');
    await page.waitForLine(/^TRW first frame after/, 120000);
    await page.evaluate(() => {
      window.trwFrames = 0;
      const tick = () => {
        ++window.trwFrames;
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    });
    const samples = [];
    let last = await page.evaluate(() => [window.trwFrames, performance.now()]);
    for (let t = 0; t < seconds; t += 2) {
      await page.waitForTimeout(2000);
      const now = await page.evaluate(() => [window.trwFrames, performance.now()]);
      if (t >= WarmupS) samples.push(((now[0] - last[0]) * 1000) / (now[1] - last[1]));
      last = now;
    }
    const size = await page.evaluate(() => `${document.getElementById('canvas').width}x${document.getElementById('canvas').height}`);
    samples.sort((a, b) => a - b);
    return { fps: samples[samples.length >> 1], size };
  } finally {
    await context.close();
  }
}

const browser = await launch();
const servers = [{ name: 'this build', server: await serve({ root: DistDir }) }];
if (other) servers.push({ name: path.basename(other), server: await serve({ root: other }) });
const results = new Map(servers.map((s) => [s.name, []]));
try {
  for (let r = 0; r < rounds; ++r)
    for (const s of servers) results.get(s.name).push(await measure(browser, s.server.url));
} finally {
  await browser.close();
  for (const s of servers) await s.server.close();
}
const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];
console.log(`360x640 at DPR 3, CPU 4x slower, ${seconds} s of play, medians of ${rounds} loads:`);
for (const [name, runs] of results) {
  const fps = median(runs.map((x) => x.fps));
  console.log(`  ${name.padEnd(12)} ${fps.toFixed(1).padStart(5)} fps   (loads: ${runs.map((x) => x.fps.toFixed(1)).join(', ')}; ` +
    `drawing buffer at the end: ${runs.map((x) => x.size).join(', ')})`);
}
if (other) {
  const [a, b] = [...results.values()].map((runs) => median(runs.map((x) => x.fps)));
  console.log(`  ratio this/other: ${(a / b).toFixed(2)}`);
}
