// The game in its page, in Debian's chromium: the title is drawn, a mouse drag and a touch swipe through the
// browser's own input cut heads, a hidden page pauses the game, and a reload keeps the best score and language.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, startServer, openPage } from './browser.mjs';
import { decodePng } from '../png.mjs';

const Viewport = { width: 540, height: 960 };
let server;
let browser;

before(async () => {
  server = await startServer();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

// A page address whose statistics records go to the local server.
const statsUrl = (query) => `${server.url}${query}&stats=${server.url}api/game-stats`;

// The last "TRWSTATUS score=.. lives=.. state=.. sliced=.." line of the autostart routine, parsed.
function lastStatus(page) {
  const line = [...page.lines].reverse().find((l) => l.startsWith('TRWSTATUS '));
  if (!line) return null;
  const fields = Object.fromEntries(line.slice(10).split(' ').map((kv) => kv.split('=')));
  return { ...fields, score: Number(fields.score), sliced: Number(fields.sliced), line };
}

// Sweeps across the lower half of the view, where thrown heads rise, until the status shows a cut.
async function sweepUntilCut(page, stroke, timeoutMs = 30000) {
  const { width, height } = Viewport;
  const rows = [0.62, 0.5, 0.72, 0.42, 0.56, 0.66];
  const end = Date.now() + timeoutMs;
  for (let i = 0; Date.now() < end; ++i) {
    const s = lastStatus(page);
    if (s && s.sliced > 0) return s;
    if (s && s.state === 'Over') throw new Error('the game ended before a head was cut: ' + s.line);
    const y = rows[i % rows.length] * height;
    const [x0, x1] = i % 2 ? [width * 0.95, width * 0.05] : [width * 0.05, width * 0.95];
    await stroke({ x: x0, y: y + 40 }, { x: x1, y: y - 40 });
    await page.waitForTimeout(120);
  }
  throw new Error('no head was cut; last status: ' + (lastStatus(page)?.line ?? 'none'));
}

// Opens `url` (an autostart page) and sweeps until a head is cut. A game can end first (a bomb in the way), so it
// is started afresh, a few times at most.
async function playUntilCut(page, url, stroke) {
  let lastError;
  for (let attempt = 0; attempt < 4; ++attempt) {
    page.lines.length = 0;
    await page.goto(url);
    await waitForStatus(page, (s) => s.state === 'Playing');
    try {
      return await sweepUntilCut(page, stroke);
    } catch (e) {
      if (!/ended before a head was cut/.test(e.message)) throw e;
      lastError = e;
    }
  }
  throw lastError;
}

async function waitForStatus(page, predicate, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    const s = lastStatus(page);
    if (s && predicate(s)) return s;
    await page.waitForTimeout(100);
  }
  throw new Error('status never matched; last: ' + (lastStatus(page)?.line ?? 'none'));
}

test('the title screen is drawn into a canvas sized by the pixel ratio', async () => {
  const context = await browser.newContext({ viewport: Viewport, deviceScaleFactor: 2 });
  try {
    const page = await openPage(context, server.url);
    await page.waitForLine(/^TRW first frame after/);
    await page.waitForTimeout(800);
    // A first visit plays in the game's default language, simplified Chinese.
    assert.equal(await page.title(), '《塔洛维克：头头是刀》');
    assert.equal(await page.evaluate(() => document.documentElement.lang), 'zh-Hans');
    const size = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      return { w: c.width, h: c.height, cssW: c.clientWidth, cssH: c.clientHeight };
    });
    assert.deepEqual(size, { w: 1080, h: 1920, cssW: 540, cssH: 960 });
    assert.equal(await page.evaluate(() => document.getElementById('loading').classList.contains('done')), true);
    // The page made the WebGL context while the files downloaded; the game got it with the attributes it asks for.
    assert.ok(!page.lines.some((l) => /made with other attributes/.test(l)), page.lines.join('\n'));

    const shot = decodePng(await page.screenshot());
    // Bright title text and buttons over a dark sky: many distinct colours, and a share of bright pixels.
    const colours = new Set();
    let bright = 0;
    const { pixels, channels } = shot;
    for (let i = 0; i < pixels.length; i += channels * 7) {
      colours.add((pixels[i] >> 4) << 8 | (pixels[i + 1] >> 4) << 4 | (pixels[i + 2] >> 4));
      if (pixels[i] + pixels[i + 1] + pixels[i + 2] > 450) ++bright;
    }
    assert.ok(colours.size > 60, `the title looks blank: ${colours.size} colours`);
    assert.ok(bright > 200, `no bright title text or buttons: ${bright} bright samples`);

    // A resize is followed: the drawing buffer tracks the new CSS size.
    await page.setViewportSize({ width: 800, height: 600 });
    await page.waitForFunction(() => document.getElementById('canvas').width === 1600, null, { timeout: 5000 });
    assert.equal(await page.evaluate(() => document.getElementById('canvas').height), 1200);
  } finally {
    await context.close();
  }
});

test('a mouse drag across a rising head cuts it', async () => {
  const context = await browser.newContext({ viewport: Viewport });
  try {
    const page = await openPage(context, 'about:blank');
    const s = await playUntilCut(page, statsUrl('?selftest=autostart'), async (from, to) => {
      await page.mouse.move(from.x, from.y);
      await page.mouse.down();
      for (let k = 1; k <= 12; ++k)
        await page.mouse.move(from.x + ((to.x - from.x) * k) / 12, from.y + ((to.y - from.y) * k) / 12);
      await page.mouse.up();
    });
    assert.ok(s.score > 0, s.line);
  } finally {
    await context.close();
  }
});

test('a touch swipe cuts a head and leaves the sound running, limited', async () => {
  const context = await browser.newContext({ viewport: Viewport, hasTouch: true, isMobile: true });
  try {
    const page = await openPage(context, 'about:blank');
    const cdp = await context.newCDPSession(page);
    // Touch events through the browser's input pipeline, as a finger gives them.
    const s = await playUntilCut(page, statsUrl('?selftest=autostart'), async (from, to) => {
      const at = (k) => [{ x: from.x + ((to.x - from.x) * k) / 12, y: from.y + ((to.y - from.y) * k) / 12, id: 1 }];
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(0) });
      for (let k = 1; k <= 12; ++k) await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(k) });
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    });
    assert.ok(s.score > 0, s.line);
    await page.waitForFunction(() => window.Module.engPageAudioStates().includes('running'), null, { timeout: 5000 });
    // The running sound goes through the output limiter: every audio context of the page, none bypassing it.
    const audio = await page.evaluate(() => ({
      limited: window.Module.engAudioLimited(), contexts: window.Module.engPageAudioStates().length,
    }));
    assert.ok(audio.contexts > 0 && audio.limited === audio.contexts, JSON.stringify(audio));
    // The swipe neither scrolled nor zoomed the page.
    assert.deepEqual(await page.evaluate(() => [window.scrollX, window.scrollY, window.visualViewport.scale]), [0, 0, 1]);
  } finally {
    await context.close();
  }
});

test('hiding the page pauses the game and stops the sound', async () => {
  const context = await browser.newContext({ viewport: Viewport });
  try {
    const page = await openPage(context, statsUrl('?selftest=autostart'));
    await waitForStatus(page, (s) => s.state === 'Playing');
    await page.mouse.click(10, 10);  // a gesture, so the sound is on before the page hides
    await page.waitForFunction(() => window.Module.engPageAudioStates().includes('running'), null, { timeout: 5000 });
    // Headless Chromium never hides a page by itself (no window to minimise, tabs all visible), so the page is
    // told it is hidden the way the browser tells it: document.hidden and a visibilitychange event.
    await page.evaluate(() => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await page.waitForFunction(() => !window.Module.engPageAudioStates().includes('running'), null, { timeout: 5000 });
    await page.evaluate(() => {
      delete document.hidden;
      delete document.visibilityState;
      document.dispatchEvent(new Event('visibilitychange'));
    });
    const s = await waitForStatus(page, (st) => st.state === 'Paused', 5000);
    assert.equal(s.state, 'Paused');
    // Back on the page the pause screen shows; the clock stands still while paused.
    await page.waitForTimeout(1200);
    assert.equal(lastStatus(page).state, 'Paused');
    await page.waitForFunction(() => window.Module.engPageAudioStates().includes('running'), null, { timeout: 5000 });
  } finally {
    await context.close();
  }
});

test('a reload keeps the best score and the language', async () => {
  const context = await browser.newContext({ viewport: Viewport });
  try {
    // Title screen: choose English with the language button.
    let page = await openPage(context, server.url);
    await page.waitForLine(/^TRW first frame after/);
    await page.waitForTimeout(500);
    await page.mouse.click(Viewport.width * 0.8, Viewport.height * 0.7);
    await page.waitForFunction(() => localStorage.getItem('TRW_Lang') === 'i:2', null, { timeout: 5000 });
    // The page follows the game's language.
    assert.deepEqual(await page.evaluate(() => [document.documentElement.lang, document.title]),
      ['en', 'Tarrowick: Heads Up!']);

    // A game: cut a head, then let the rest fall until it is over.
    await playUntilCut(page, statsUrl('?selftest=autostart'), async (from, to) => {
      await page.mouse.move(from.x, from.y);
      await page.mouse.down();
      await page.mouse.move(to.x, to.y, { steps: 12 });
      await page.mouse.up();
    });
    const over = await waitForStatus(page, (s) => s.state === 'Over', 90000);
    const record = await page.waitForLine(/^TRWSTATS payload=/);
    assert.match(record, /"lang":"en"/, 'the game started after the choice plays in English');
    assert.match(record, /"platform":"web"/);
    const best = Number(await page.evaluate(() => (localStorage.getItem('TRW_Best') || '').slice(2)));
    assert.ok(best >= over.score && best > 0, `best ${best} after a game of ${over.score}`);

    // A fresh page shows the stored best score, in English.
    page.lines.length = 0;
    await page.goto(statsUrl('?selftest=hudcheck'));
    const line = await page.waitForLine(/bestText='/);
    const bestText = /bestText='([^']*)'/.exec(line)[1];
    assert.ok(bestText.includes(String(best)), `best text "${bestText}" shows ${best}`);
    assert.match(bestText, /[A-Za-z]/, `best text "${bestText}" is in English`);
  } finally {
    await context.close();
  }
});

test('a browser that refuses storage still gets a playable game with the defaults', async () => {
  const context = await browser.newContext({ viewport: Viewport });
  try {
    // As in a private window with storage switched off: every use of localStorage throws.
    await context.addInitScript(() => {
      Object.defineProperty(window, 'localStorage', {
        configurable: true,
        get() { throw new DOMException('storage is disabled', 'SecurityError'); },
      });
    });
    const page = await openPage(context, statsUrl('?selftest=autostart'));
    await page.waitForLine(/^TRW settings: browser storage refused; using defaults/);
    await waitForStatus(page, (s) => s.state === 'Playing');
    assert.ok(!page.lines.some((l) => l.startsWith('pageerror')), page.lines.join('\n'));
  } finally {
    await context.close();
  }
});

test('a lost graphics context stops the game and asks for a reload', async () => {
  const context = await browser.newContext({ viewport: Viewport });
  try {
    const page = await openPage(context, statsUrl('?selftest=autostart'));
    await waitForStatus(page, (s) => s.state === 'Playing');
    await page.evaluate(() =>
      document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context').loseContext());
    await page.waitForLine(/^TRW the WebGL context was lost/);
    const overlay = await page.evaluate(() => {
      const loading = document.getElementById('loading');
      return { shown: !loading.classList.contains('done'), text: document.getElementById('status').textContent };
    });
    assert.deepEqual(overlay, { shown: true, text: 'The graphics were lost. Reload the page to play on.' });
  } finally {
    await context.close();
  }
});

test('at DPR 3 the page draws at 2, and under a 4x slower CPU it steps down and stays playable', async () => {
  const phone = { width: 360, height: 640 };
  const context = await browser.newContext({ viewport: phone, deviceScaleFactor: 3 });
  try {
    await context.addInitScript(() => {
      window.trwStarted = 0;
      window.addEventListener('tarrowick:gamestart', () => ++window.trwStarted);
    });
    const page = await openPage(context, 'about:blank');
    const cdp = await context.newCDPSession(page);
    const width = () => page.evaluate(() => document.getElementById('canvas').width);
    const rows = [0.62, 0.5, 0.72, 0.42, 0.56, 0.66];
    // Slow on the title screen until the resolution steps down; then, at full speed, a game started with the
    // start button must take swipes at the new size (pointer positions follow the drawing buffer). A game whose
    // heads all fell uncut proves nothing, and is played again.
    let record = null;
    for (let attempt = 0; attempt < 3 && !record; ++attempt) {
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
      page.lines.length = 0;
      await page.goto(server.url);
      await page.waitForLine(/^TRW first frame after/);
      assert.equal(await width(), 720, 'capped at twice the CSS pixels, not three times');
      await page.waitForLine(/^TRW drawing at 1\.75x the page's pixels/, 40000);
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
      const w = await width();
      assert.ok(w >= 360 && w < 720, `drawing width ${w}`);
      await page.mouse.click(phone.width * 0.5, phone.height * 0.37);  // the start button
      await page.waitForFunction(() => window.trwStarted > 0, null, { timeout: 5000 });
      for (let i = 0; !page.lines.some((l) => l.startsWith('TRWSTATS ')); ++i) {
        const y = rows[i % rows.length] * phone.height;
        const [x0, x1] = i % 2 ? [phone.width * 0.95, phone.width * 0.05] : [phone.width * 0.05, phone.width * 0.95];
        await page.mouse.move(x0, y + 30);
        await page.mouse.down();
        await page.mouse.move(x1, y - 30, { steps: 8 });
        await page.mouse.up();
        await page.waitForTimeout(80);
        assert.ok(i < 1500, 'the game never ended');
      }
      const r = JSON.parse((await page.waitForLine(/^TRWSTATS payload=/)).slice('TRWSTATS payload='.length));
      if (r.sliced > 0 || r.endReason === 'bomb') record = r;
    }
    assert.ok(record, 'no swipe cut anything after the resolution stepped down');
    // The canvas still fills the page.
    assert.equal(await page.evaluate(() => document.getElementById('canvas').clientWidth), 360);
  } finally {
    await context.close();
  }
});
