// Shared helpers of the browser tests: Debian's chromium under playwright-core, and the web build's publishable
// folder served on 127.0.0.1 by web/serve.mjs.
import { chromium } from 'playwright-core';
import path from 'node:path';
import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { serve } from '../serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const BuildDir = process.env.TRW_WEB_BUILD || path.join(here, '..', '..', 'build', 'web');
export const DistDir = path.join(BuildDir, 'dist');

export function findChromium() {
  for (const p of [process.env.TRW_CHROMIUM, '/usr/bin/chromium', '/usr/bin/chromium-browser']) {
    if (p && existsSync(p)) return p;
  }
  throw new Error('no chromium found: install Debian\'s chromium (TRW_SETUP_BROWSER=1 bash scripts/setup)');
}

export async function launch() {
  const args = [
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
    '--autoplay-policy=user-gesture-required',
    // Nothing but the local server: no background traffic from the browser itself.
    '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--disable-default-apps', '--metrics-recording-only', '--disable-domain-reliability',
  ];
  // Chromium refuses to run as root with its sandbox on.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath: findChromium(), headless: true, args });
}

export async function startServer(options = {}) {
  if (!existsSync(path.join(DistDir, 'index.html'))) throw new Error(`no web build in ${DistDir} (make web)`);
  return serve({ root: DistDir, ...options });
}

// A page whose console lines are collected; waitForLine resolves when a line matching `pattern` appears.
export async function openPage(context, url) {
  // Test traffic stays on this machine: anything not for 127.0.0.1 is refused (and counted, so a test can tell).
  if (!context.trwGuarded) {
    context.trwGuarded = true;
    context.trwRefused = [];
    await context.route(/^(?!http:\/\/127\.0\.0\.1[:/]).*/, (route) => {
      context.trwRefused.push(route.request().url());
      return route.abort();
    });
  }
  const page = await context.newPage();
  const lines = [];
  const waiters = [];
  page.on('console', (msg) => {
    const text = msg.text();
    lines.push(text);
    if (process.env.TRW_WEB_VERBOSE) console.log('[page] ' + text);
    for (const w of [...waiters]) {
      if (w.pattern.test(text)) {
        waiters.splice(waiters.indexOf(w), 1);
        clearTimeout(w.timer);
        w.resolve(text);
      }
    }
  });
  page.on('pageerror', (err) => lines.push('pageerror: ' + err.message));
  page.lines = lines;
  page.waitForLine = (pattern, timeout = 30000) => {
    const found = lines.find((l) => pattern.test(l));
    if (found) return Promise.resolve(found);
    return new Promise((resolve, reject) => {
      const w = { pattern, resolve };
      waiters.push(w);
      w.timer = setTimeout(() => {
        const i = waiters.indexOf(w);
        if (i >= 0) {
          waiters.splice(i, 1);
          reject(new Error(`no console line matching ${pattern} within ${timeout} ms; last lines:\n` +
            lines.slice(-25).join('\n')));
        }
      }, timeout);
    });
  };
  await page.goto(url);
  return page;
}
