// Makes the publishable folder of the web build: exactly the files the page needs, each but index.html and the
// service worker named by its content's hash, with gzip and brotli copies of the ones that compress.
//
//   node web/make-dist.mjs BUILD_DIR [OUT_DIR]      OUT_DIR defaults to BUILD_DIR/dist
//
// BUILD_DIR is what the web build leaves: the page (index.html, page.js, page.css, sw.js, manifest.webmanifest),
// the game (tarrowick.js, .wasm, .data, .data.js), assets/ and Deferred.txt, the list of files under assets/ that
// the game fetches after its first frame. The page learns the published names from a map written into index.html;
// the service worker carries the build's id and its file list. A hashed name never changes meaning, so a host may
// let browsers keep those files for a year; index.html and sw.js are the two that must be checked each visit.
import { createHash } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, rmSync, renameSync, writeFileSync, mkdtempSync } from 'node:fs';
import path from 'node:path';
import os from 'node:os';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { makeIcons } from './icons.mjs';

// The game's files, needed before its first frame.
export const GameFiles = ['tarrowick.js', 'tarrowick.wasm', 'tarrowick.data.js', 'tarrowick.data'];
const PageFiles = ['page.js', 'page.css'];
// The picture the icons are made from, under assets/.
const IconArt = 'Heads/ruvo.png';
const Compressible = /\.(html|js|css|json|webmanifest|wasm|data|txt|svg)$/;
// A published name: the logical name with ".<10 hex digits>" before its extension.
export const HashedName = /\.[0-9a-f]{10}(\.[a-z0-9]+)$/;

const hashOf = (bytes) => createHash('sha256').update(bytes).digest('hex').slice(0, 10);

function hashedName(name, bytes) {
  const dir = path.posix.dirname(name);
  const base = path.posix.basename(name);
  const dot = base.lastIndexOf('.');
  const stem = dot > 0 ? base.slice(0, dot) : base;
  const ext = dot > 0 ? base.slice(dot) : '';
  const out = `${stem}.${hashOf(bytes)}${ext}`;
  return dir === '.' ? out : `${dir}/${out}`;
}

// Palette PNGs are a third of the size; without pngquant the icons go as drawn.
function shrinkPng(bytes) {
  const tmp = mkdtempSync(path.join(os.tmpdir(), 'trw-icon-'));
  try {
    writeFileSync(path.join(tmp, 'in.png'), bytes);
    execFileSync('pngquant', ['--quality=70-95', '--speed', '1', '--strip', '--output', path.join(tmp, 'out.png'),
      path.join(tmp, 'in.png')], { stdio: 'ignore' });
    const shrunk = readFileSync(path.join(tmp, 'out.png'));
    return shrunk.length < bytes.length ? shrunk : bytes;
  } catch {
    return bytes;
  } finally {
    rmSync(tmp, { recursive: true, force: true });
  }
}

function deferredFiles(buildDir) {
  const list = path.join(buildDir, 'Deferred.txt');
  if (!existsSync(list)) return [];
  return readFileSync(list, 'utf8').split('\n').map((l) => l.trim()).filter(Boolean).map((l) => `assets/${l}`);
}

// compress: false leaves out the gzip and brotli copies (a quick folder to try a page with).
export function makeDist(buildDir, outDir = path.join(buildDir, 'dist'), { log = () => {}, compress = true } = {}) {
  const read = (name) => readFileSync(path.join(buildDir, name));
  const published = new Map();  // logical name -> { name, bytes }
  const add = (logical, bytes) => published.set(logical, { name: hashedName(logical, bytes), bytes });

  for (const f of [...GameFiles, ...PageFiles]) add(f, read(f));
  const deferred = deferredFiles(buildDir);
  for (const f of deferred) add(f, read(f));
  for (const [name, bytes] of Object.entries(makeIcons(path.join(buildDir, 'assets', IconArt))))
    add(name, shrinkPng(bytes));
  const nameOf = (logical) => {
    const p = published.get(logical);
    if (!p) throw new Error(`make-dist: nothing published as ${logical}`);
    return p.name;
  };

  // The manifest names its icons by their published names.
  const manifest = JSON.parse(read('manifest.webmanifest').toString('utf8'));
  for (const icon of manifest.icons) icon.src = nameOf(icon.src);
  add('manifest.webmanifest', Buffer.from(JSON.stringify(manifest, null, 2) + '\n'));

  // index.html: every reference to a published file by its published name, and the map for page.js.
  let html = read('index.html').toString('utf8');
  html = html.replace(/\b(href|src)="([^"#?:]+)"/g, (all, attr, ref) =>
    published.has(ref) ? `${attr}="${published.get(ref).name}"` : all);
  const files = Object.fromEntries([...published].map(([logical, p]) => [logical, p.name]));
  const sizes = Object.fromEntries([...published].map(([logical, p]) => [logical, p.bytes.length]));
  const hashed = [...published.values()].map((p) => p.name).sort();
  const build = hashOf(Buffer.from(hashed.join('\n')));
  const info = { build, files, sizes };
  if (!html.includes('<script id="trw-build" type="application/json">{}</script>'))
    throw new Error('make-dist: index.html has no trw-build placeholder');
  // "<" never appears in the map's names, so the JSON cannot end the script element early.
  html = html.replace('<script id="trw-build" type="application/json">{}</script>',
    `<script id="trw-build" type="application/json">${JSON.stringify(info)}</script>`);

  // The game's files, largest first, asked for by the page itself as it arrives; page.js's fetch() of each
  // (same address, cors mode, same-origin credentials: what `crossorigin` asks for) takes the preloaded response.
  if (!html.includes('<!-- trw-preload -->')) throw new Error('make-dist: index.html has no trw-preload placeholder');
  const bySize = [...GameFiles].sort((a, b) => published.get(b).bytes.length - published.get(a).bytes.length);
  html = html.replace('<!-- trw-preload -->',
    bySize.map((f) => `<link rel="preload" href="${nameOf(f)}" as="fetch" crossorigin>`).join('\n'));

  // The service worker: this build's id and every file it keeps for playing offline.
  let sw = read('sw.js').toString('utf8');
  const swBuild = `const Build = ${JSON.stringify({ id: build, files: ['index.html', ...hashed] })};`;
  if (!/^const Build = .*;$/m.test(sw)) throw new Error('make-dist: sw.js has no "const Build = ...;" line');
  sw = sw.replace(/^const Build = .*;$/m, swBuild);

  // Written into a fresh folder, then swapped in whole: what is left holds nothing of an earlier build. Compressed
  // copies of a hashed file are taken over from the earlier folder (same name, same bytes).
  const stage = `${outDir}.new`;
  rmSync(stage, { recursive: true, force: true });
  const out = [['index.html', Buffer.from(html)], ['sw.js', Buffer.from(sw)],
    ...[...published.values()].map((p) => [p.name, p.bytes])];
  for (const [name, bytes] of out) {
    const file = path.join(stage, name);
    mkdirSync(path.dirname(file), { recursive: true });
    writeFileSync(file, bytes);
    if (!compress || !Compressible.test(name)) continue;
    const old = path.join(outDir, name);
    for (const [ext, pack] of [
      ['.gz', () => zlib.gzipSync(bytes, { level: 9 })],
      ['.br', () => zlib.brotliCompressSync(bytes, {
        params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
      })],
    ]) {
      const reuse = HashedName.test(name) && existsSync(old + ext) && existsSync(old);
      writeFileSync(file + ext, reuse ? readFileSync(old + ext) : pack());
    }
  }
  rmSync(outDir, { recursive: true, force: true });
  renameSync(stage, outDir);
  log(`make-dist: ${out.length} files (build ${build}) in ${outDir}`);
  return { build, files, deferred };
}

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  if (!process.argv[2]) {
    console.error('usage: node web/make-dist.mjs BUILD_DIR [OUT_DIR]');
    process.exit(2);
  }
  try {
    makeDist(process.argv[2], process.argv[3], { log: (line) => console.log(line) });
  } catch (e) {
    console.error(e.message);
    process.exit(1);
  }
}
