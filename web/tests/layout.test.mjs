// The game's screens on a phone with a notch and a home bar, upright and sideways, in Debian's chromium: the page's
// safe-area insets (given as the CSS properties the game reads in place of env(safe-area-inset-*), which a desktop
// browser leaves at 0) reach the game, and on every screen the HUD lines and every control lie inside the safe
// area, every control is at least 44 CSS pixels each way and no text is drawn under 12 CSS pixels.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, startServer, openPage } from './browser.mjs';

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

// "TRWLAYOUT screen=.. page=WxH safe=l,t,r,b landscape=.. minText=.. hud=N:l,t,r,b;.. controls=.." parsed.
function parseLayout(line) {
  const body = line.slice(line.indexOf('TRWLAYOUT ') + 10);
  const f = Object.fromEntries(body.split(' ').map((kv) => [kv.slice(0, kv.indexOf('=')), kv.slice(kv.indexOf('=') + 1)]));
  const rects = (s) => (s === '-' ? [] : s.split(';').map((item) => {
    const [name, box] = item.split(':');
    const [left, top, right, bottom] = box.split(',').map(Number);
    return { name, left, top, right, bottom };
  }));
  const [width, height] = f.page.split('x').map(Number);
  const [left, top, right, bottom] = f.safe.split(',').map(Number);
  return {
    screen: f.screen, width, height, safe: { left, top, right, bottom }, landscape: f.landscape === 'True',
    minText: Number(f.minText), hud: rects(f.hud), controls: rects(f.controls),
  };
}

const Phones = [
  { name: 'upright', viewport: { width: 390, height: 844 }, scale: 3, insets: { top: 47, right: 0, bottom: 34, left: 0 } },
  { name: 'sideways', viewport: { width: 844, height: 390 }, scale: 2, insets: { top: 0, right: 47, bottom: 21, left: 47 } },
];

for (const phone of Phones) {
  test(`${phone.name} at ${phone.viewport.width}x${phone.viewport.height}: HUD and controls inside the safe area, large enough`, async () => {
    const context = await browser.newContext({
      viewport: phone.viewport, deviceScaleFactor: phone.scale, hasTouch: true, isMobile: true,
    });
    try {
      // As a page framing the game would: a style rule on the root, in place before the game starts.
      await context.addInitScript((insets) => {
        document.addEventListener('DOMContentLoaded', () => {
          const style = document.createElement('style');
          style.textContent = ':root {' + ['top', 'right', 'bottom', 'left']
            .map((side) => `--safe-area-${side}: ${insets[side]}px;`).join(' ') + '}';
          document.head.appendChild(style);
        });
      }, phone.insets);
      const page = await openPage(context, `${server.url}?selftest=layoutcheck`);
      await page.waitForLine(/TRWLAYOUT-DONE/, 60000);
      const screens = page.lines.filter((l) => l.includes('TRWLAYOUT screen=')).map(parseLayout);
      assert.deepEqual(screens.map((s) => s.screen), ['title', 'play', 'pause', 'over']);
      for (const s of screens) {
        const where = `${phone.name} ${s.screen}`;
        assert.equal(s.width, phone.viewport.width, where);
        assert.equal(s.height, phone.viewport.height, where);
        assert.equal(s.landscape, phone.viewport.width > phone.viewport.height, where);
        for (const side of ['top', 'right', 'bottom', 'left'])
          assert.ok(Math.abs(s.safe[side] - phone.insets[side]) < 0.6, `${where}: safe ${side} ${s.safe[side]}`);
        const inside = { left: s.safe.left, top: s.safe.top, right: s.width - s.safe.right, bottom: s.height - s.safe.bottom };
        const items = [...s.hud, ...s.controls];
        if (s.screen !== 'title') assert.equal(s.hud.length, 3, `${where}: score, best and lives lines shown`);
        assert.ok(s.controls.some((c) => c.name === 'MuteBtn'), `${where}: the sound button is reported`);
        for (const r of items) {
          const tol = 0.6;
          assert.ok(r.left >= inside.left - tol && r.top >= inside.top - tol && r.right <= inside.right + tol &&
            r.bottom <= inside.bottom + tol, `${where}: ${r.name} ${JSON.stringify(r)} outside ${JSON.stringify(inside)}`);
        }
        for (const c of s.controls) {
          assert.ok(c.right - c.left >= 44 && c.bottom - c.top >= 44,
            `${where}: ${c.name} is ${(c.right - c.left).toFixed(1)} x ${(c.bottom - c.top).toFixed(1)} CSS px`);
        }
        assert.ok(s.minText >= 12, `${where}: smallest text ${s.minText} CSS px`);
      }
      // During a game the pause and sound buttons sit in the top part, away from the launch zone at the bottom.
      for (const s of screens.filter((x) => x.screen === 'play')) {
        for (const name of ['PauseBtn', 'MuteBtn']) {
          const c = s.controls.find((x) => x.name === name);
          assert.ok(c && c.bottom < s.height * 0.4, `${phone.name}: ${name} ${JSON.stringify(c)} in the top part`);
        }
      }
      assert.ok(!page.lines.some((l) => l.startsWith('pageerror')), page.lines.join('\n'));
    } finally {
      await context.close();
    }
  });
}
