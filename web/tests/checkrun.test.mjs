// The scripted check run in the page (?trwtest&fixedstep&stats=...): every check passes in the browser, the
// results file lands in the in-memory file system, and the statistics collector, on another origin (so through
// CORS), stores exactly the record of each game.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, startServer, openPage } from './browser.mjs';
import { startCollector } from './collector.mjs';

const ExpectedDone = 'TRWTEST DONE pass=92 fail=0';
const ExpectedRecords = 7;
let server;
let collector;
let browser;

before(async () => {
  server = await startServer();
  // Another port is another origin: the page's POSTs go through the collector's CORS preflight.
  collector = await startCollector(['--allow-origin', server.url.replace(/\/$/, '')]);
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await server?.close();
  await collector?.stop();
});

async function playCheckRun(context) {
  server.records.length = 0;
  const stats = collector.endpoint;
  const page = await openPage(context, `${server.url}?trwtest&fixedstep&exitwhendone&stats=${stats}`);
  // Generous: on a two-core machine the software WebGL renderer makes the run several times slower.
  const done = await page.waitForLine(/^TRWTEST DONE /, 1500000);
  const failures = page.lines.filter((l) => /^TRWTEST FAIL/.test(l));
  return { page, done, failures };
}

test('the scripted check run passes in the browser and posts its records', async () => {
  const context = await browser.newContext({ viewport: { width: 540, height: 960 } });
  try {
    // The run seeds the game's random source and steps a fixed 1/60 s, so it plays the same games every time.
    const { page, done, failures } = await playCheckRun(context);
    // "TRWTEST DONE pass=92 fail=0 -> /TestResults.txt"
    assert.ok(done.startsWith(ExpectedDone), done + '\nfailed checks:\n' + failures.join('\n'));

    // With ?exitwhendone the loop ends with the run's status.
    await page.waitForFunction(() => window.trwExitStatus !== undefined, null, { timeout: 10000 });
    assert.equal(await page.evaluate(() => window.trwExitStatus), 0);

    // The results file, written to the in-memory file system, is also in the console.
    const results = await page.evaluate(() => window.Module.FS.readFile('/TestResults.txt', { encoding: 'utf8' }));
    assert.match(results, /pass=92 fail=0/);
    assert.ok(page.lines.some((l) => l.startsWith('TRW text file /TestResults.txt:') && l.includes('pass=92 fail=0')), 'results file not logged');

    // A screenshot request captures the canvas into a PNG beside the results.
    const shot = await page.evaluate(() => Array.from(window.Module.FS.readFile('/shot-title.png').subarray(0, 8)));
    assert.deepEqual(shot, [137, 80, 78, 71, 13, 10, 26, 10]);

    // Every game's record reaches the collector through CORS, and it stores exactly the records the game logged.
    const logged = page.lines.filter((l) => l.startsWith('TRWSTATS payload=')).map((l) => l.slice(17)).sort();
    assert.equal(logged.length, ExpectedRecords, 'the game logged ' + logged.length + ' records');
    const deadline = Date.now() + 15000;
    while ((await collector.summary()).games < ExpectedRecords && Date.now() < deadline) await page.waitForTimeout(200);
    assert.deepEqual(collector.records(), logged);
    const summary = await collector.summary();
    assert.equal(summary.games, ExpectedRecords);
    assert.deepEqual(summary.platform, { web: 1 });
    assert.deepEqual(server.records, [], 'nothing was posted to the page\'s own server');
  } finally {
    await context.close();
  }
});
