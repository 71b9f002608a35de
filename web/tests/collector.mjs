// The statistics collector (build/release/tarrowick-stats) for the browser tests: started on 127.0.0.1 with a
// throw-away SQLite database, its stored records read back with Debian's sqlite3.
import { spawn, execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const CollectorExe = process.env.TRW_STATS_EXE ||
  path.join(here, '..', '..', 'build', 'release', 'tarrowick-stats');

const Keys = ['game', 'score', 'sliced', 'maxCombo', 'endReason', 'durationSec', 'platform', 'lang', 'build'];

// Starts a collector; `args` are extra options (--web DIR, --allow-origin ...). Resolves once it listens.
export async function startCollector(args = []) {
  if (!existsSync(CollectorExe)) throw new Error(`no collector at ${CollectorExe} (make release)`);
  const dir = mkdtempSync(path.join(os.tmpdir(), 'trw-web-collector-'));
  const db = path.join(dir, 'stats.db');
  const proc = spawn(CollectorExe, ['--listen', '127.0.0.1:0', '--db', db, '--rate', '0', ...args],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  const errors = [];
  proc.stderr.on('data', (d) => errors.push(d.toString()));
  const port = await new Promise((resolve, reject) => {
    let out = '';
    proc.stdout.on('data', (d) => {
      out += d.toString();
      const m = /listening on http:\/\/127\.0\.0\.1:(\d+)/.exec(out);
      if (m) resolve(Number(m[1]));
    });
    proc.on('exit', (code) => reject(new Error(`collector exited ${code}: ${errors.join('')}`)));
  });
  const url = `http://127.0.0.1:${port}/`;
  return {
    url,
    endpoint: url + 'api/game-stats',
    errors,
    // The summary counts whole UTC calendar days, so a window of one day would drop the records of a run that
    // crosses midnight; thirty days hold any test run.
    async summary(days = 30) {
      const r = await fetch(url + 'api/summary?days=' + days);
      if (!r.ok) throw new Error('summary: ' + r.status + ' ' + (await r.text()));
      return r.json();
    },
    // Every stored record written back the way the game writes it (keys in order, no blanks), sorted.
    records() {
      const out = execFileSync('sqlite3', ['-json', db,
        'SELECT game, score, sliced, max_combo AS maxCombo, end_reason AS endReason, duration_sec AS durationSec, ' +
        'platform, lang, build FROM game_records'], { encoding: 'utf8' });
      const rows = out.trim() ? JSON.parse(out) : [];
      return rows.map((r) => JSON.stringify(Object.fromEntries(Keys.map((k) => [k, r[k]])))).sort();
    },
    async stop() {
      if (proc.exitCode === null) {
        const exited = new Promise((resolve) => proc.on('exit', resolve));
        proc.kill('SIGTERM');
        await exited;
      }
      rmSync(dir, { recursive: true, force: true });
      return proc.exitCode;
    },
  };
}
