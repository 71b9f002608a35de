// The statistics collector in Chromium: its dashboard draws every chart from a few hundred stored records and shows
// the numbers of /api/summary without a console error; and the game's page, served by the collector itself
// (--web), sends its record to its own origin and nowhere else.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, openPage, DistDir } from './browser.mjs';
import { startCollector } from './collector.mjs';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

// A varied but repeatable set of records: every end reason, language, platform, and a spread of scores.
function sampleRecords(n) {
  const out = [];
  for (let i = 0; i < n; ++i) {
    out.push({
      game: 'tarrowick', score: (i * 37) % 420, sliced: (i * 11) % 90, maxCombo: i % 5 === 0 ? 3 + (i % 9) : 0,
      endReason: i % 3 === 0 ? 'bomb' : 'misses', durationSec: (i * 13) % 700,
      platform: i % 4 === 0 ? 'web' : 'apk', lang: ['zh', 'hant', 'en'][i % 3], build: 'v2',
    });
  }
  return out;
}

test('the dashboard draws every chart and shows the summary\'s numbers', async () => {
  const collector = await startCollector();
  const context = await browser.newContext({ viewport: { width: 1280, height: 1600 } });
  try {
    const records = sampleRecords(300);
    for (let i = 0; i < records.length; i += 30) {
      await Promise.all(records.slice(i, i + 30).map(async (r) => {
        const res = await fetch(collector.endpoint, {
          method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(r),
        });
        assert.equal(res.status, 204);
      }));
    }
    const summary = await collector.summary(30);
    assert.equal(summary.games, 300);

    const page = await openPage(context, collector.url);
    const problems = [];
    page.on('console', (msg) => { if (msg.type() === 'error') problems.push(msg.text()); });
    page.on('pageerror', (e) => problems.push(e.message));
    await page.waitForSelector('body[data-loaded="true"]', { timeout: 20000 });

    // The tiles show the summary's numbers.
    const tiles = await page.evaluate(() => Object.fromEntries(['games', 'p50', 'p90', 'p99', 'max'].map(
      (id) => [id, document.getElementById(id).textContent])));
    assert.deepEqual(tiles, {
      games: String(summary.games), p50: String(summary.score.p50), p90: String(summary.score.p90),
      p99: String(summary.score.p99), max: String(summary.score.max),
    });

    // Every chart exists, holds the summary's data, and has drawn pixels on its canvas.
    const charts = await page.evaluate(() => [...document.querySelectorAll('canvas')].map((c) => {
      const chart = window.Chart.getChart(c);
      const ctx = c.getContext('2d');
      const { data } = ctx.getImageData(0, 0, c.width, c.height);
      let inked = 0;
      for (let i = 3; i < data.length; i += 4 * 13) if (data[i] > 0) ++inked;
      return { id: c.id, type: chart && chart.config.type, values: chart ? chart.data.datasets[0].data : null, inked };
    }));
    assert.equal(charts.length, 7);
    for (const c of charts) assert.ok(c.type && c.inked > 200, `${c.id} did not draw: ${JSON.stringify(c)}`);
    const byId = Object.fromEntries(charts.map((c) => [c.id, c.values]));
    assert.deepEqual(byId['chart-scores'], summary.scoreHistogram.map((b) => b.games));
    assert.deepEqual(byId['chart-days'], summary.gamesPerDay.map((d) => d.games));
    assert.deepEqual(byId['chart-durations'], summary.durationSec.map((b) => b.games));
    assert.deepEqual(byId['chart-combos'], summary.maxCombo.map((b) => b.games));
    assert.deepEqual(byId['chart-endings'], Object.values(summary.endReason));
    assert.deepEqual(byId['chart-languages'], Object.values(summary.lang));
    assert.deepEqual(byId['chart-platforms'], Object.values(summary.platform));
    assert.equal(byId['chart-scores'].reduce((a, b) => a + b, 0), 300);

    assert.deepEqual(problems, [], 'console errors');
    assert.deepEqual(context.trwRefused, [], 'the dashboard asked for something outside the collector');
  } finally {
    await context.close();
    assert.equal(await collector.stop(), 0);
  }
});

test('the game page served by the collector sends its record to its own origin', async () => {
  const collector = await startCollector(['--web', DistDir]);
  const context = await browser.newContext({ viewport: { width: 540, height: 960 } });
  try {
    const page = await openPage(context, 'about:blank');
    const requests = [];
    page.on('request', (r) => requests.push(r.url()));
    // No stats= in the address: the page takes the collector's own endpoint from the page it was served.
    await page.goto(collector.url + '?selftest=autostart&fixedstep');
    // The automatic game, left alone, loses its three lives and posts its record.
    // Generous: on a two-core machine the software renderer plays the game several times slower than real time.
    const line = await page.waitForLine(/^TRWSTATS payload=/, 400000);
    const deadline = Date.now() + 15000;
    while ((await collector.summary()).games < 1 && Date.now() < deadline) await page.waitForTimeout(200);
    assert.deepEqual(collector.records(), [line.slice(17)]);
    const origin = collector.url.replace(/\/$/, '');
    assert.deepEqual(requests.filter((u) => !u.startsWith(origin)), [], 'requests outside the collector');
    assert.ok(requests.includes(collector.endpoint), 'the record was posted to ' + collector.endpoint);
    assert.deepEqual(context.trwRefused, []);
  } finally {
    await context.close();
    assert.equal(await collector.stop(), 0);
  }
});
