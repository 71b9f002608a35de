// The page as something one publishes: the dist folder holds exactly the page's files and is served as a real
// host would; the manifest and icons are whole; after one visit the game plays offline and a new build replaces
// the cached one whole; a blocked download says so and its retry works; a game over sends nothing unless an
// endpoint was configured, and the page's events tell a wrapper what happened.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, symlinkSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { launch, startServer, openPage, BuildDir, DistDir } from './browser.mjs';
import { makeDist, HashedName } from '../make-dist.mjs';
import { serve } from '../serve.mjs';

const Viewport = { width: 540, height: 960 };
let server;
let browser;
let build;  // the map make-dist wrote into index.html

before(async () => {
  server = await startServer();
  browser = await launch();
  const html = readFileSync(path.join(DistDir, 'index.html'), 'utf8');
  build = JSON.parse(/<script id="trw-build" type="application\/json">(.*?)<\/script>/.exec(html)[1]);
});
after(async () => {
  await browser?.close();
  await server?.close();
});

function listFiles(dir, prefix = '') {
  return readdirSync(dir).flatMap((name) => {
    const full = path.join(dir, name);
    return statSync(full).isDirectory() ? listFiles(full, `${prefix}${name}/`) : [`${prefix}${name}`];
  });
}

// The page's status line and whether the loading screen shows an error with its retry button.
const loadingState = (page) => page.evaluate(() => ({
  error: document.getElementById('loading').classList.contains('error'),
  retry: !document.getElementById('retry').hidden,
  text: document.getElementById('status').textContent,
  lang: document.documentElement.lang,
}));

test('the dist folder holds exactly the page\'s files, hashed, compressed, and served as a host should', async () => {
  const published = Object.values(build.files);
  const compressible = (f) => !/\.(png|ogg)$/.test(f);
  const expected = ['index.html', 'sw.js', ...published]
    .flatMap((f) => (compressible(f) ? [f, f + '.gz', f + '.br'] : [f])).sort();
  assert.deepEqual(listFiles(DistDir).sort(), expected);
  // The game, its package, the music and the icons are all there; each name's hash is its content's.
  for (const logical of ['tarrowick.wasm', 'tarrowick.data', 'tarrowick.js', 'tarrowick.data.js', 'page.js',
    'manifest.webmanifest', 'icon-512.png', 'assets/BGM/' + readFileSync(path.join(BuildDir, 'Deferred.txt'), 'utf8')
      .split('\n')[0].replace(/^BGM\//, '')]) {
    const name = build.files[logical];
    assert.ok(name, `${logical} is published`);
    assert.match(name, HashedName);
    const bytes = readFileSync(path.join(DistDir, name));
    assert.equal(HashedName.exec(name)[0].slice(1, 11), createHash('sha256').update(bytes).digest('hex').slice(0, 10));
    assert.equal(bytes.length, build.sizes[logical]);
    if (compressible(name)) {
      assert.ok(zlib.gunzipSync(readFileSync(path.join(DistDir, name + '.gz'))).equals(bytes), `${name}.gz`);
      assert.ok(zlib.brotliDecompressSync(readFileSync(path.join(DistDir, name + '.br'))).equals(bytes), `${name}.br`);
    }
  }
  // Nothing of the machine it was built on.
  for (const f of listFiles(DistDir).filter((f) => /\.(html|js|webmanifest)$/.test(f)))
    assert.ok(!readFileSync(path.join(DistDir, f), 'utf8').includes(path.resolve(BuildDir, '..')), `${f} names a build path`);

  // As served: types, a year for hashed names, validation for index.html, the precompressed copy when accepted.
  const wasm = build.files['tarrowick.wasm'];
  let r = await fetch(server.url + wasm, { headers: { 'Accept-Encoding': 'gzip, br' } });
  assert.equal(r.headers.get('content-type'), 'application/wasm');
  assert.equal(r.headers.get('content-encoding'), 'br');
  assert.match(r.headers.get('cache-control'), /max-age=31536000.*immutable/);
  assert.equal(Number(r.headers.get('content-length')), statSync(path.join(DistDir, wasm + '.br')).size);
  await r.arrayBuffer();
  r = await fetch(server.url + wasm, { headers: { 'Accept-Encoding': 'gzip, br;q=0' } });
  assert.equal(r.headers.get('content-encoding'), 'gzip');
  await r.arrayBuffer();
  r = await fetch(server.url + build.files['manifest.webmanifest']);
  assert.equal(r.headers.get('content-type'), 'application/manifest+json');
  await r.arrayBuffer();
  r = await fetch(server.url);
  assert.equal(r.headers.get('cache-control'), 'no-cache');
  const etag = r.headers.get('etag');
  assert.ok(etag && r.headers.get('last-modified'));
  await r.arrayBuffer();
  r = await fetch(server.url, { headers: { 'If-None-Match': etag } });
  assert.equal(r.status, 304);
  r = await fetch(server.url + 'sw.js', { headers: { 'If-Modified-Since': new Date(Date.now() + 60000).toUTCString() } });
  assert.equal(r.status, 304);
});

test('the manifest is valid and every icon loads at its size', async () => {
  const context = await browser.newContext({ viewport: Viewport });
  try {
    const page = await openPage(context, server.url);
    await page.waitForLine(/^TRW first frame after/);
    const found = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      const manifest = await (await fetch(link.href)).json();
      const load = (src) => new Promise((resolve) => {
        const img = new Image();
        img.onload = () => resolve({ src, w: img.naturalWidth, h: img.naturalHeight });
        img.onerror = () => resolve({ src, w: 0, h: 0 });
        img.src = new URL(src, link.href).href;
      });
      const icons = await Promise.all(manifest.icons.map((i) => load(i.src)));
      const pageIcons = await Promise.all(['link[rel="icon"]', 'link[rel="apple-touch-icon"]']
        .map((s) => load(document.querySelector(s).href)));
      return { manifest, icons, pageIcons };
    });
    const m = found.manifest;
    assert.ok(m.name && m.short_name, 'names');
    assert.equal(m.display, 'standalone');
    assert.equal(m.orientation, 'portrait');
    assert.match(m.theme_color, /^#[0-9a-f]{6}$/);
    assert.match(m.background_color, /^#[0-9a-f]{6}$/);
    assert.ok(m.start_url);
    // Installable: a 192 and a 512 icon, and a maskable one; each loads at the size it declares.
    const declared = m.icons.map((i) => i.sizes);
    assert.ok(declared.includes('192x192') && declared.includes('512x512'), declared.join(' '));
    assert.ok(m.icons.some((i) => i.purpose === 'maskable'));
    m.icons.forEach((icon, k) => {
      assert.equal(`${found.icons[k].w}x${found.icons[k].h}`, icon.sizes, icon.src);
      assert.equal(icon.type, 'image/png');
    });
    assert.deepEqual(found.pageIcons.map((i) => `${i.w}x${i.h}`), ['32x32', '180x180']);
  } finally {
    await context.close();
  }
});

// The last TRWSTATUS line's state, or null.
const lastState = (page) => {
  const line = [...page.lines].reverse().find((l) => l.startsWith('TRWSTATUS '));
  return line ? /state=(\w+)/.exec(line)[1] : null;
};
async function waitForPlaying(page, timeout = 30000) {
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    if (lastState(page) === 'Playing') return;
    await page.waitForTimeout(100);
  }
  throw new Error('the game never played; last lines:\n' + page.lines.slice(-20).join('\n'));
}
// The names in the page's cache(s), by cache.
const cachedFiles = (page) => page.evaluate(async () => {
  const out = {};
  for (const name of await caches.keys()) {
    const cache = await caches.open(name);
    out[name] = (await cache.keys()).map((r) => new URL(r.url).pathname.slice(1)).sort();
  }
  return out;
});
// A build's cache is filled whole or not at all (the worker's addAll), so it reads empty until every file is in
// (about 6 MB); on a loaded two-core machine, with the game playing beside the download, that once took over a
// minute.
async function waitForCache(page, expected, timeout = 180000) {
  const end = Date.now() + timeout;
  let now;
  while (Date.now() < end) {
    now = await cachedFiles(page);
    if (JSON.stringify(now) === JSON.stringify(expected)) return;
    await page.waitForTimeout(250);
  }
  assert.deepEqual(now, expected);
}
const swFiles = (dist) => JSON.parse(/^const Build = (.*);$/m.exec(readFileSync(path.join(dist, 'sw.js'), 'utf8'))[1]);

test('after one visit the game plays offline, and a new build replaces the cached one whole', async () => {
  // Build B: the same build with one file changed, published beside it.
  const tmp = mkdtempSync(path.join(os.tmpdir(), 'trw-build-b-'));
  const server2 = await serve({ root: DistDir });
  const context = await browser.newContext({ viewport: Viewport });
  try {
    const input = path.join(tmp, 'in');
    const distB = path.join(tmp, 'dist');
    mkdirSync(input);
    for (const name of readdirSync(BuildDir)) {
      if (['dist', 'dist.new', 'page.js'].includes(name)) continue;
      symlinkSync(path.join(BuildDir, name), path.join(input, name));
    }
    writeFileSync(path.join(input, 'page.js'), readFileSync(path.join(BuildDir, 'page.js'), 'utf8') + '\n// build B\n');
    const b = makeDist(input, distB, { compress: false });
    const a = swFiles(DistDir);
    const bFiles = swFiles(distB);
    assert.notEqual(b.build, a.id);

    const url = server2.url + '?selftest=autostart';
    const page = await openPage(context, url);
    await waitForPlaying(page);
    // The worker has kept the whole build, and controls the page.
    await waitForCache(page, { ['tarrowick-' + a.id]: [...a.files].sort() });
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 10000 });

    // No network: the page still loads and plays.
    await context.setOffline(true);
    page.lines.length = 0;
    await page.reload();
    // The reloaded page's own first frame (a line of the page before it may still arrive after the reload began).
    await page.waitForFunction(() => window.trwFirstFrameMs > 0, null, { timeout: 30000 });
    await waitForPlaying(page);

    // Back online with build B published: one visit later only B's files are kept, and the page is B's.
    await context.setOffline(false);
    server2.setRoot(distB);
    page.lines.length = 0;
    await page.reload();
    await waitForPlaying(page);
    await waitForCache(page, { ['tarrowick-' + bFiles.id]: [...bFiles.files].sort() });
    await context.setOffline(true);
    page.lines.length = 0;
    await page.reload();
    await waitForPlaying(page);
    const script = await page.evaluate(() => [...document.scripts].map((s) => s.src).find((s) => /\/page\./.test(s)));
    assert.ok(script.endsWith('/' + b.files['page.js']), `${script} is build B's page.js`);
  } finally {
    await context.close();
    await server2.close();
    rmSync(tmp, { recursive: true, force: true });
  }
});

test('a blocked download shows the message in the player\'s language, and the retry starts the game', async () => {
  const cases = [
    { file: 'tarrowick.wasm', lang: null, tag: 'zh-Hans' },
    { file: 'tarrowick.data', lang: 2, tag: 'en' },
    { file: 'tarrowick.js', lang: 1, tag: 'zh-Hant' },
  ];
  for (const c of cases) {
    const context = await browser.newContext({ viewport: Viewport });
    try {
      if (c.lang !== null) await context.addInitScript((l) => localStorage.setItem('TRW_Lang', 'i:' + l), c.lang);
      const blocked = build.files[c.file];
      const pattern = new RegExp('/' + blocked.replace(/\./g, '\\.') + '$');
      await context.route(pattern, (route) => route.abort('blockedbyclient'));
      const page = await openPage(context, server.url);
      await page.waitForFunction(() => !document.getElementById('retry').hidden, null, { timeout: 20000 });
      const shown = await loadingState(page);
      assert.equal(shown.error, true, c.file);
      assert.equal(shown.lang, c.tag, c.file);
      if (c.tag === 'en')
        assert.equal(shown.text, 'The game could not be downloaded. Check the connection and try again.');
      else assert.match(shown.text, /[\u4e00-\u9fff]/, `${c.file}: "${shown.text}" is in Chinese`);
      assert.ok(page.lines.some((l) => l.includes(blocked)), `the console names ${blocked}`);

      await context.unroute(pattern);
      await page.click('#retry');
      await page.waitForLine(/^TRW first frame after/, 30000);
      assert.deepEqual(await loadingState(page).then((s) => [s.error, s.retry]), [false, false]);
    } finally {
      await context.close();
    }
  }

  // The pictures come after the first frame: one that cannot be had stops the game with the same message, and the
  // retry loads the page again.
  const context = await browser.newContext({ viewport: Viewport });
  try {
    const pattern = /\/assets\/Heads\//;
    await context.route(pattern, (route) => route.abort('blockedbyclient'));
    const page = await openPage(context, server.url + '?selftest=autostart');
    await page.waitForFunction(() => !document.getElementById('retry').hidden, null, { timeout: 20000 });
    assert.equal((await loadingState(page)).error, true);
    await context.unroute(pattern);
    // The stopped page may still report transfers it had started; only what the reloaded page logs counts. The
    // mark is taken inside the navigation event, so no line of either page lands on the wrong side of it.
    let reloadedFrom = -1;
    page.on('framenavigated', (frame) => {
      if (frame === page.mainFrame()) reloadedFrom = page.lines.length;
    });
    page.lines.length = 0;
    await page.click('#retry');
    await page.waitForLine(/^TRW first frame after/, 30000);
    await page.waitForLine(/^TRWSTATUS .*state=Playing/, 20000);
    assert.deepEqual(await loadingState(page).then((s) => [s.error, s.retry]), [false, false]);
    assert.ok(reloadedFrom >= 0, 'the retry loaded the page again');
    const reloaded = page.lines.slice(reloadedFrom);
    assert.ok(!reloaded.some((l) => /could not fetch/.test(l)), reloaded.join('\n'));
  } finally {
    await context.close();
  }
});

// Plays the autostart game until it is lost (the heads fall uncut) and returns its logged record.
async function playToGameOver(page) {
  const line = await page.waitForLine(/^TRWSTATS payload=/, 120000);
  return line.slice('TRWSTATS payload='.length);
}

test('a game over sends nothing without an endpoint, posts to its own host when told to, and is announced', async () => {
  const context = await browser.newContext({ viewport: Viewport });
  const onOrigin = await startServer({ statsOnOrigin: true });
  try {
    await context.addInitScript(() => {
      window.trwEvents = [];
      for (const type of ['ready', 'gamestart', 'gameover', 'pause', 'resume', 'mute', 'language'])
        window.addEventListener('tarrowick:' + type, (e) => window.trwEvents.push({ type, detail: e.detail }));
    });
    server.requests.length = 0;
    const page = await openPage(context, server.url + '?selftest=autostart');
    const record = await playToGameOver(page);
    await page.waitForLine(/^TRW statistics: no endpoint configured/);
    await page.waitForTimeout(1500);
    // Every request was a GET of one of the page's own files; none went anywhere else.
    const own = new Set(['/', '/index.html', '/sw.js', ...Object.values(build.files).map((f) => '/' + f)]);
    const strange = server.requests.filter((r) => r.method !== 'GET' || !own.has(r.path));
    assert.deepEqual(strange, []);
    assert.deepEqual(context.trwRefused, []);
    assert.equal(server.records.length, 0);

    // The wrapper heard the game begin and end, with the record.
    const events = await page.evaluate(() => window.trwEvents);
    const types = events.map((e) => e.type);
    assert.ok(types.indexOf('ready') < types.indexOf('gamestart'), types.join(' '));
    const over = events.find((e) => e.type === 'gameover');
    assert.deepEqual(over.detail, JSON.parse(record));

    // Served beside a collector that says so, the page posts to its own host.
    const second = await openPage(context, onOrigin.url + '?selftest=autostart');
    const secondRecord = await playToGameOver(second);
    const deadline = Date.now() + 10000;
    while (onOrigin.records.length < 1 && Date.now() < deadline) await second.waitForTimeout(100);
    assert.deepEqual(onOrigin.records.map((r) => r.body), [secondRecord]);
  } finally {
    await context.close();
    await onOrigin.close();
  }
});
