// Every touch counts, in Debian's chromium with real CDP touch and mouse events on a slowed-down CPU (4x and 6x),
// where the page draws few frames and each frame carries many pointer events: a 0.1 s flick across two heads cuts
// both, a quick click or tap leaves no tip lit, a press on Pause pauses and starts no stroke; and in a page embedded
// in another page's frame the keys reach the game, and leaving the frame (blur) pauses it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import os from 'node:os';
import path from 'node:path';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { launch, startServer, openPage } from './browser.mjs';
import { serve } from '../serve.mjs';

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

// The last "TRWMARKER TRWPOINTER ..." line of the pointercheck routine, parsed; positions in CSS pixels of the game's page.
function lastPointer(page, ratio = 1) {
  const line = [...page.lines].reverse().find((l) => l.includes('TRWPOINTER '));
  if (!line) return null;
  const body = line.slice(line.indexOf('TRWPOINTER ') + 11);
  const f = Object.fromEntries(body.split(' ').map((kv) => kv.split('=')));
  const point = (s) => {
    const [x, y] = s.split(',').map(Number);
    return { x: x / ratio, y: y / ratio };
  };
  return {
    line,
    heads: f.heads.split(';').map(point),
    pause: f.pause === 'none' ? null : point(f.pause),
    frame: Number(f.frame),
    state: f.state,
    sliced: Number(f.sliced),
    inflight: Number(f.inflight),
    strokes: Number(f.strokes),
    slicing: f.slicing === 'True',
    tip: f.tip === 'True',
    glow: f.glow === 'True',
    muted: f.muted === 'True',
  };
}

async function waitForPointer(page, predicate, what, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  const seen = page.lines.length;
  while (Date.now() < end) {
    // Only a line written after the wait began counts, so a state seen is one reached by what the test did.
    const fresh = page.lines.slice(seen).some((l) => l.includes('TRWPOINTER '));
    const s = lastPointer(page);
    if (fresh && s && predicate(s)) return s;
    await page.waitForTimeout(60);
  }
  throw new Error(`${what}: never seen; last: ${lastPointer(page)?.line ?? 'none'}`);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A straight stroke of `ms` milliseconds from `from` to `to`, as CDP events from one device. The events are sent on
// time without waiting for the page to take each one (a slowed page acknowledges an event only after handling it),
// so the browser queues them as a real device's events queue up between two slow frames.
async function flick(cdp, device, from, to, ms, steps = 10) {
  const at = (k) => ({ x: from.x + ((to.x - from.x) * k) / steps, y: from.y + ((to.y - from.y) * k) / steps });
  const sent = [];
  const t0 = Date.now();
  const pace = async (k) => {
    const wait = t0 + (ms * k) / steps - Date.now();
    if (wait > 0) await sleep(wait);
  };
  const touch = (type, points) => sent.push(cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points }));
  const mouse = (type, p, buttons) => sent.push(cdp.send('Input.dispatchMouseEvent',
    { type, x: p.x, y: p.y, button: type === 'mouseMoved' && !buttons ? 'none' : 'left', buttons, clickCount: 1 }));
  if (device === 'touch') touch('touchStart', [{ ...at(0), id: 1 }]);
  else {
    mouse('mouseMoved', at(0), 0);
    mouse('mousePressed', at(0), 1);
  }
  for (let k = 1; k <= steps; ++k) {
    await pace(k);
    if (device === 'touch') touch('touchMove', [{ ...at(k), id: 1 }]);
    else mouse('mouseMoved', at(k), 1);
  }
  const took = Date.now() - t0;
  if (device === 'touch') touch('touchEnd', []);
  else mouse('mouseReleased', at(steps), 0);
  await Promise.all(sent);
  return took;
}

// A press and release at one point, back to back.
async function tap(cdp, device, p) {
  if (device === 'touch') {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ ...p, id: 2 }] });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  } else {
    await cdp.send('Input.dispatchMouseEvent', { type: 'mouseMoved', ...p, button: 'none', buttons: 0 });
    await cdp.send('Input.dispatchMouseEvent', { type: 'mousePressed', ...p, button: 'left', buttons: 1, clickCount: 1 });
    await cdp.send('Input.dispatchMouseEvent', { type: 'mouseReleased', ...p, button: 'left', buttons: 0, clickCount: 1 });
  }
}

for (const rate of [4, 6]) {
  for (const device of ['touch', 'mouse']) {
    test(`${device} at ${rate}x CPU throttling: a flick cuts both heads, a quick ${device === 'touch' ? 'tap' : 'click'} leaves no tip, Pause starts no stroke`, async () => {
      const context = await browser.newContext({ viewport: Viewport, hasTouch: device === 'touch', isMobile: device === 'touch' });
      try {
        const page = await openPage(context, `${server.url}?selftest=pointercheck&stats=${server.url}api/game-stats`);
        const ready = await waitForPointer(page, (s) => s.state === 'Playing' && s.inflight === 2, 'two heads in play');
        const cdp = await context.newCDPSession(page);
        await cdp.send('Emulation.setCPUThrottlingRate', { rate });

        // How slowly the page draws now: frames over one second.
        const a = await waitForPointer(page, () => true, 'a report');
        await sleep(1000);
        const b = await waitForPointer(page, () => true, 'a report');
        const fps = (b.frame - a.frame) / 1.0;

        // A 0.1 s flick from beside the first head, through both, to beside the second.
        const [h1, h2] = ready.heads;
        const from = { x: h1.x - (h2.x - h1.x) * 0.4, y: h1.y + 30 };
        const to = { x: h2.x + (h2.x - h1.x) * 0.4, y: h2.y - 30 };
        const took = await flick(cdp, device, from, to, 100);
        const cut = await waitForPointer(page, (s) => s.sliced >= 2 && !s.slicing, 'both heads cut');
        assert.equal(cut.sliced, 2, `both heads cut by one ${took} ms flick at about ${fps} fps: ${cut.line}`);
        assert.equal(cut.strokes, ready.strokes + 1, cut.line);
        assert.equal(cut.tip, false, cut.line);

        // A quick press and release away from the heads and the buttons: a stroke opens and closes.
        await tap(cdp, device, { x: Viewport.width * 0.5, y: Viewport.height * 0.75 });
        const tapped = await waitForPointer(page, (s) => s.strokes === cut.strokes + 1, 'the quick stroke');
        await sleep(600);
        const later = await waitForPointer(page, () => true, 'a later report');
        assert.deepEqual([later.slicing, later.tip, later.glow], [false, false, false], later.line);
        assert.equal(tapped.state, 'Playing');

        // A press on Pause pauses the game and opens no stroke.
        assert.ok(later.pause, later.line);
        await tap(cdp, device, later.pause);
        const paused = await waitForPointer(page, (s) => s.state === 'Paused', 'the pause');
        await sleep(400);
        const after = await waitForPointer(page, () => true, 'a report after the pause');
        assert.equal(after.strokes, later.strokes, `no stroke from the press on Pause: ${after.line}`);
        assert.equal(after.tip, false, after.line);
        assert.equal(paused.sliced, cut.sliced);
        assert.ok(!page.lines.some((l) => l.startsWith('pageerror')), page.lines.join('\n'));
      } finally {
        await context.close();
      }
    });
  }
}

test('in a frame of another page the keys reach the game after the first press, and leaving the frame pauses it', async () => {
  // The outer page, as a portal would embed the game: another origin (another port), the game in an iframe.
  const dir = await mkdtemp(path.join(os.tmpdir(), 'trw-portal-'));
  const game = `${server.url}?selftest=pointercheck&stats=${server.url}api/game-stats`;
  await writeFile(path.join(dir, 'index.html'),
    '<!doctype html><body style="margin:0">' +
    '<button id="outside" style="position:absolute;left:600px;top:20px;width:150px;height:60px">outside</button>' +
    `<iframe id="game" src="${game}" style="position:absolute;left:20px;top:20px;width:540px;height:960px;border:0">` +
    '</iframe></body>');
  const portal = await serve({ root: dir });
  const context = await browser.newContext({ viewport: { width: 800, height: 1000 } });
  try {
    const page = await openPage(context, portal.url);
    await page.focus('#outside');
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    const ready = await waitForPointer(page, (s) => s.state === 'Playing' && s.inflight === 2, 'the game in its frame');

    // The first press inside the frame: the frame takes the keys.
    await page.mouse.click(20 + 270, 20 + 720);
    await waitForPointer(page, (s) => s.strokes === ready.strokes + 1 && !s.slicing, 'the click in the frame');
    await page.keyboard.press('m');
    await waitForPointer(page, (s) => s.muted, 'M mutes the game');
    await page.keyboard.press('Escape');
    await waitForPointer(page, (s) => s.state === 'Paused', 'Escape pauses the game');
    await page.keyboard.press('Escape');
    await waitForPointer(page, (s) => s.state === 'Playing', 'Escape resumes the game');

    // The focus goes to the outer page: the game's window is blurred and the game pauses.
    await page.click('#outside');
    await waitForPointer(page, (s) => s.state === 'Paused', 'blur pauses the game');
  } finally {
    await context.close();
    await portal.close();
    await rm(dir, { recursive: true, force: true });
  }
});
