// A small static server for the web build, on 127.0.0.1 only.
//
//   node web/serve.mjs [FOLDER] [PORT]      serve build/web (default) on PORT (default 8080)
//
// Text, scripts, the wasm and the asset package go out gzip-compressed when the browser accepts it, as a real host
// would serve them, so what the page downloads here is what a player downloads. POSTs to /api/game-stats are
// answered 200 and kept (the browser tests read them back through serve()'s `records`).
import { createServer } from 'node:http';
import { promises as fs, createReadStream } from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const Types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.ogg': 'audio/ogg',
  '.txt': 'text/plain; charset=utf-8',
};
const Compressible = new Set(['.html', '.js', '.mjs', '.css', '.json', '.wasm', '.data', '.txt']);
const StatsPath = '/api/game-stats';

export async function serve({ root, port = 0, host = '127.0.0.1', log = () => {} } = {}) {
  const folder = path.resolve(root);
  const records = [];
  const gzipCache = new Map();

  async function gzipped(file, stat) {
    const cached = gzipCache.get(file);
    if (cached && cached.mtimeMs === stat.mtimeMs) return cached.body;
    const body = zlib.gzipSync(await fs.readFile(file), { level: 9 });
    gzipCache.set(file, { mtimeMs: stat.mtimeMs, body });
    return body;
  }

  const server = createServer(async (req, res) => {
    const url = new URL(req.url, 'http://localhost');
    // The statistics endpoint (CORS-open, as a real collector on another host would be).
    if (url.pathname === StatsPath) {
      res.setHeader('Access-Control-Allow-Origin', '*');
      res.setHeader('Access-Control-Allow-Headers', 'Content-Type');
      if (req.method === 'OPTIONS') return res.writeHead(204).end();
      if (req.method !== 'POST') return res.writeHead(405).end();
      const chunks = [];
      for await (const c of req) chunks.push(c);
      const body = Buffer.concat(chunks).toString('utf8');
      records.push({ body, contentType: req.headers['content-type'] || '' });
      log(`stats record ${records.length}: ${body}`);
      res.writeHead(200, { 'Content-Type': 'application/json' });
      return res.end('{"ok":true}');
    }
    if (req.method !== 'GET' && req.method !== 'HEAD') return res.writeHead(405).end();
    let rel = decodeURIComponent(url.pathname);
    if (rel.endsWith('/')) rel += 'index.html';
    const file = path.resolve(folder, '.' + rel);
    if (file !== folder && !file.startsWith(folder + path.sep)) return res.writeHead(403).end();
    let stat;
    try {
      stat = await fs.stat(file);
      if (!stat.isFile()) throw new Error('not a file');
    } catch {
      return res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
    }
    const ext = path.extname(file).toLowerCase();
    const headers = { 'Content-Type': Types[ext] || 'application/octet-stream', 'Cache-Control': 'no-cache' };
    if (Compressible.has(ext) && /\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
      const body = await gzipped(file, stat);
      res.writeHead(200, { ...headers, 'Content-Encoding': 'gzip', 'Content-Length': body.length });
      return res.end(req.method === 'HEAD' ? undefined : body);
    }
    res.writeHead(200, { ...headers, 'Content-Length': stat.size });
    if (req.method === 'HEAD') return res.end();
    createReadStream(file).pipe(res);
  });

  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, resolve);
  });
  const address = server.address();
  return {
    url: `http://${host}:${address.port}/`,
    port: address.port,
    records,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  const here = path.dirname(fileURLToPath(import.meta.url));
  const root = process.argv[2] || path.join(here, '..', 'build', 'web');
  const port = Number(process.argv[3] || 8080);
  const s = await serve({ root, port, log: (line) => console.log(line) });
  console.log(`Tarrowick is served at ${s.url} (Ctrl-C to stop)`);
}
