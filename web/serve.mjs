// A small static server for the web build's publishable folder, on 127.0.0.1 only.
//
//   node web/serve.mjs [FOLDER] [PORT]      serve build/web/dist (default) on PORT (default 8080)
//
// It answers as a well-set static host would, so what the page gets here is what a player gets:
//   - files with a content hash in their name (page.1a2b3c4d5e.js) may be kept for a year ("immutable");
//     index.html, sw.js and anything else are checked on every visit (no-cache, with ETag and Last-Modified,
//     answered 304 when unchanged);
//   - the brotli or gzip copy beside a file (NAME.br, NAME.gz) is sent when the browser accepts it.
// POSTs to /api/game-stats are answered 200 and kept (the browser tests read them back through serve()'s
// `records`, and every request's method and path through `requests`). With `statsOnOrigin`, index.html is served
// telling the page to post its records there, as the statistics collector does when it serves the page itself.
import { createServer } from 'node:http';
import { promises as fs, createReadStream } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const Types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.ogg': 'audio/ogg',
  '.txt': 'text/plain; charset=utf-8',
};
const StatsPath = '/api/game-stats';
// The page's statistics setting, as make-dist leaves it, and as served with statsOnOrigin.
export const StatsMeta = '<meta name="trw-stats" content="">';
export const StatsMetaOnOrigin = `<meta name="trw-stats" content="${StatsPath}">`;
const Hashed = /\.[0-9a-f]{10}\.[a-z0-9]+$/;

// The encodings a request accepts, by the q-values of its Accept-Encoding ("br;q=0" refuses brotli).
function accepted(header) {
  const out = new Set();
  for (const part of (header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (name && !(q && Number(q.slice(2)) === 0)) out.add(name);
  }
  return out;
}

export async function serve({ root, port = 0, host = '127.0.0.1', statsOnOrigin = false, log = () => {} } = {}) {
  const state = { folder: path.resolve(root) };
  const records = [];
  const requests = [];  // every request's method and path, in order

  async function fileInfo(file) {
    try {
      const stat = await fs.stat(file);
      return stat.isFile() ? stat : null;
    } catch {
      return null;
    }
  }

  const server = createServer(async (req, res) => {
    const url = new URL(req.url, 'http://localhost');
    requests.push({ method: req.method, path: url.pathname });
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
    if (req.method !== 'GET' && req.method !== 'HEAD') return res.writeHead(405, { Allow: 'GET, HEAD' }).end();
    let rel;
    try {
      rel = decodeURIComponent(url.pathname);
    } catch {
      return res.writeHead(400).end();
    }
    if (rel.endsWith('/')) rel += 'index.html';
    const folder = state.folder;
    const file = path.resolve(folder, '.' + rel);
    if (file !== folder && !file.startsWith(folder + path.sep)) return res.writeHead(403).end();
    const stat = await fileInfo(file);
    if (!stat) return res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');

    const ext = path.extname(file).toLowerCase();
    const headers = {
      'Content-Type': Types[ext] || 'application/octet-stream',
      'Cache-Control': Hashed.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache',
      'Last-Modified': stat.mtime.toUTCString(),
      Vary: 'Accept-Encoding',
      'X-Content-Type-Options': 'nosniff',
    };
    const injected = statsOnOrigin && ext === '.html';
    // Weak validator from size and time: the same file gives the same tag, any rewrite a new one.
    const etag = `W/"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}${injected ? '-s' : ''}"`;
    headers.ETag = etag;
    const inm = req.headers['if-none-match'];
    const ims = req.headers['if-modified-since'];
    const unchanged = inm ? inm.split(',').map((t) => t.trim()).includes(etag)
      : ims ? Math.floor(stat.mtimeMs / 1000) <= Math.floor(Date.parse(ims) / 1000) : false;
    if (unchanged) return res.writeHead(304, headers).end();

    if (injected) {
      const html = (await fs.readFile(file, 'utf8')).replace(StatsMeta, StatsMetaOnOrigin);
      const body = Buffer.from(html);
      res.writeHead(200, { ...headers, 'Content-Length': body.length });
      return res.end(req.method === 'HEAD' ? undefined : body);
    }
    // The precompressed copy, when there is one and the browser takes it.
    const encodings = accepted(req.headers['accept-encoding']);
    for (const [encoding, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
      if (!encodings.has(encoding)) continue;
      const packed = await fileInfo(file + suffix);
      if (!packed) continue;
      res.writeHead(200, { ...headers, 'Content-Encoding': encoding, 'Content-Length': packed.size });
      if (req.method === 'HEAD') return res.end();
      return createReadStream(file + suffix).pipe(res);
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
    requests,
    // Serves another folder from now on (a new build published over the old one).
    setRoot: (folder) => {
      state.folder = path.resolve(folder);
    },
    close: () => new Promise((resolve) => {
      server.close(resolve);
      server.closeAllConnections();
    }),
  };
}

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  const here = path.dirname(fileURLToPath(import.meta.url));
  const root = process.argv[2] || path.join(here, '..', 'build', 'web', 'dist');
  const port = Number(process.argv[3] || 8080);
  const s = await serve({ root, port, log: (line) => console.log(line) });
  console.log(`Tarrowick is served at ${s.url} (Ctrl-C to stop)`);
}
