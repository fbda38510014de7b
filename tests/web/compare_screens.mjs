// Screens of the page beside the native headless runner's, in English, Arabic,
// Japanese and Thai: the title, view 1, the first cut-scene and view 178 (the script
// screens.txt). Writes native | page | difference pictures into OUT and prints, per
// screen, the mean difference of the colour channels (0 to 100%) and the share of
// pixels that differ visibly (a channel by more than 48 of 255).
//
//   node compare_screens.mjs DUSTVALE_BINARY SITE OUT [LANG...]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { servePage, launchBrowser } from './page_support.mjs';

const [binaryGiven, site, out, ...given] = process.argv.slice(2);
const binary = path.resolve(binaryGiven);
const langs = given.length ? given : ['en', 'ar', 'ja', 'th'];
const here = path.dirname(new URL(import.meta.url).pathname);
const script = fs.readFileSync(path.join(here, 'screens.txt'), 'utf8');
const now = 1767225600;

const browser = await launchBrowser();
if (!browser) process.exit(77);
const server = await servePage(site);
fs.mkdirSync(out, { recursive: true });
try {
  const page = await browser.newPage();
  await page.goto(`${server.url}?nosw=1&files=1`);
  await page.waitForFunction(() => window.dustvale && window.dustvale.runScript, { timeout: 60000 });
  for (const lang of langs) {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'dustvale-screens-'));
    fs.mkdirSync(path.join(work, 'data'));
    execFileSync(binary, ['--headless', '--seed', '1', '--now', String(now), '--lang', lang,
                          '--data-dir', path.join(work, 'data'), '--script', '-'],
                 { cwd: work, input: script, stdio: ['pipe', 'ignore', 'ignore'] });
    const r = await page.evaluate((t, o) => window.dustvale.runScript(t, o), script,
                                  { lang, seed: 1, now });
    for (const shot of r.shots) {
      const nativePng = fs.readFileSync(path.join(work, shot.file));
      const native = 'data:image/png;base64,' + nativePng.toString('base64');
      const d = await page.evaluate(async (a, b) => {
        const load = async (url) => createImageBitmap(await (await fetch(url)).blob());
        const [na, pa] = [await load(a), await load(b)];
        const c = new OffscreenCanvas(1024 * 3, 640);
        const g = c.getContext('2d');
        g.drawImage(na, 0, 0);
        g.drawImage(pa, 1024, 0);
        const x = g.getImageData(0, 0, 1024, 640).data, y = g.getImageData(1024, 0, 1024, 640).data;
        const diff = g.createImageData(1024, 640);
        let sum = 0, visible = 0;
        for (let i = 0; i < x.length; i += 4) {
          let most = 0;
          for (let k = 0; k < 3; ++k) {
            const v = Math.abs(x[i + k] - y[i + k]);
            sum += v;
            most = Math.max(most, v);
          }
          if (most > 48) ++visible;
          diff.data[i] = diff.data[i + 1] = diff.data[i + 2] = Math.min(255, most * 3);
          diff.data[i + 3] = 255;
        }
        g.putImageData(diff, 2048, 0);
        const blob = await c.convertToBlob({ type: 'image/png' });
        const bytes = new Uint8Array(await blob.arrayBuffer());
        let s = '';
        for (let i = 0; i < bytes.length; i += 8192) s += String.fromCharCode(...bytes.subarray(i, i + 8192));
        return { mean: (sum / (x.length / 4 * 3)) / 2.55, visible: (visible / (x.length / 4)) * 100, png: btoa(s) };
      }, native, shot.png);
      const name = `${lang}-${path.basename(shot.file)}`;
      fs.writeFileSync(path.join(out, name), Buffer.from(d.png, 'base64'));
      console.log(`${name}: mean difference ${d.mean.toFixed(2)}%, visibly different pixels ${d.visible.toFixed(2)}%`);
    }
    fs.rmSync(work, { recursive: true, force: true });
  }
} finally {
  await browser.close();
  server.close();
}
