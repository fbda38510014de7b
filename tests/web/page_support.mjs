// What the page tests share: a static server for the site on loopback and Debian's
// chromium started headless through puppeteer-core.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { createRequire } from 'node:module';

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.json': 'application/json', '.png': 'image/png', '.jpg': 'image/jpeg',
                '.css': 'text/css', '.webmanifest': 'application/manifest+json',
                '.wav': 'audio/wav', '.ogg': 'audio/ogg', '.mp3': 'audio/mpeg' };

const VERSIONED = /\.[0-9a-f]{12}\.[A-Za-z0-9]+$/;

// Counts what it sends, so a test can tell the bytes a page load costs.
export function servePage(root) {
  const served = { bytes: 0, requests: [] };
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    let rel = decodeURIComponent(url.pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.resolve(root, rel);
    if (!file.startsWith(path.resolve(root) + path.sep) || !fs.existsSync(file) ||
        fs.statSync(file).isDirectory()) {
      res.writeHead(404);
      res.end();
      return;
    }
    const body = fs.readFileSync(file);
    served.bytes += body.length;
    served.requests.push({ path: rel, bytes: body.length, at: Date.now() });
    // As scripts/serve-web: a name with a content digest may be kept for a year.
    const cache = VERSIONED.test(rel) ? 'public, max-age=31536000, immutable' : 'no-cache';
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                         'Content-Length': body.length, 'Cache-Control': cache });
    res.end(body);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, served,
                close: () => server.close() });
    });
  });
}

function puppeteer() {
  const require = createRequire(import.meta.url);
  const roots = [process.env.PUPPETEER_DIR, path.resolve(path.dirname(new URL(import.meta.url).pathname),
                 '../../build-web/node/node_modules')].filter(Boolean);
  for (const r of roots) {
    try { return require(path.join(r, 'puppeteer-core')); } catch { /* next */ }
  }
  return null;
}

export async function launchBrowser(extra = {}) {
  const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
  const p = puppeteer();
  if (!p || !fs.existsSync(chromium)) return null;
  return p.launch({ executablePath: chromium, headless: 'new',
                    args: ['--no-sandbox', '--disable-gpu', '--font-render-hinting=none'], ...extra });
}
