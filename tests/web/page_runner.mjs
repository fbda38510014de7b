// Drives the browser edition in headless Chromium (puppeteer-core against Debian's
// chromium): serves the site on loopback, runs a script through the page's hook and
// writes its print lines to standard output and its pictures into a folder.
//
//   node page_runner.mjs SITE SCRIPT [--lang L] [--seed N] [--now S] [--demo] [--shots DIR]
//
// Exit status: 0 done, 2 the script failed (message on standard error), 1 the page
// could not be run, 77 no chromium.
import fs from 'node:fs';
import path from 'node:path';
import { servePage, launchBrowser } from './page_support.mjs';

const args = process.argv.slice(2);
const site = args[0], scriptFile = args[1];
const opt = (name) => { const i = args.indexOf(name); return i >= 0 ? args[i + 1] : undefined; };
const options = { lang: opt('--lang') || '', seed: Number(opt('--seed') ?? 1),
                  now: opt('--now') !== undefined ? Number(opt('--now')) : -1,
                  demo: args.includes('--demo') };
const shotDir = opt('--shots');

const browser = await launchBrowser();
if (!browser) process.exit(77);
const server = await servePage(site);
let status = 1;
try {
  const page = await browser.newPage();
  page.on('console', (m) => { if (process.env.PAGE_CONSOLE) console.error('page:', m.text()); });
  page.on('pageerror', (e) => console.error('page error:', e.message));
  await page.goto(`${server.url}?nosw=1&hook=1`);
  await page.waitForFunction(() => window.dustvale && window.dustvale.runScript, { timeout: 60000 });
  const text = fs.readFileSync(scriptFile, 'utf8');
  const t0 = Date.now();
  const r = await page.evaluate((t, o) => window.dustvale.runScript(t, o), text, options);
  if (process.env.PAGE_TIMING) console.error(`page: script ran in ${Date.now() - t0} ms`);
  process.stdout.write(r.out);
  if (r.error) console.error(r.error);
  if (shotDir) {
    for (const s of r.shots) {
      const out = path.join(shotDir, path.basename(s.file));
      fs.mkdirSync(path.dirname(out), { recursive: true });
      fs.writeFileSync(out, Buffer.from(s.png.split(',')[1], 'base64'));
    }
  }
  status = r.status;
} finally {
  await browser.close();
  server.close();
}
process.exit(status);
