// The browser edition played in headless Chromium as a player would: by touch at a
// phone's size, by keys, across reloads, in a second tab and offline. Prints the
// figures it measures on the way as JSON lines ("figure: {...}").
//
//   node page_checks.mjs SITE [--shots DIR]
// Exit status: 0 all checks passed, 1 a check failed, 77 no chromium.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { servePage, launchBrowser } from './page_support.mjs';

const site = process.argv[2];
if (!fs.existsSync(path.join(site, 'resources.json'))) {
  console.log(`no web build in ${site} (scripts/build-web)`);
  process.exit(77);
}
const shotsAt = process.argv.indexOf('--shots');
const shots = shotsAt > 0 ? process.argv[shotsAt + 1] : null;
const browser = await launchBrowser();
if (!browser) process.exit(77);
const server = await servePage(site);
const failures = [];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const figure = (name, value) => console.log('figure: ' + JSON.stringify({ [name]: value }));
function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAIL'}: ${what}`);
  if (!ok) failures.push(what);
}

async function open(context, query, viewport) {
  const page = await context.newPage();
  page.on('pageerror', (e) => console.error('page error:', e.message));
  if (process.env.PAGE_CONSOLE) page.on('console', (m) => console.error('page:', m.text()));
  if (viewport) await page.setViewport(viewport);
  await page.goto(server.url + query);
  return page;
}
const firstFrame = (page) => page.waitForFunction(() => window.dustvale && window.dustvale.stats.firstFrameMs !== null,
                                                  { timeout: 30000 });
const describe = (page) => page.evaluate(() => window.dustvale.describe());
// Client coordinates of a point of the letterboxed 1024 x 640 screen.
async function client(page, x, y) {
  const { w, h } = await page.evaluate(() => ({ w: innerWidth, h: innerHeight }));
  const s = Math.min(w / 1024, h / 640);
  return [(w - 1024 * s) / 2 + x * s, (h - 640 * s) / 2 + y * s];
}
async function touch(page, x, y) {
  const [cx, cy] = await client(page, x, y);
  await page.touchscreen.tap(cx, cy);
  await sleep(150);
}
async function click(page, x, y) {
  const [cx, cy] = await client(page, x, y);
  await page.mouse.click(cx, cy);
  await sleep(150);
}
async function shot(page, name) {
  if (shots) {
    fs.mkdirSync(shots, { recursive: true });
    await page.screenshot({ path: path.join(shots, name) });
  }
}
// Through the intro and the prologue into the first view, as the rooms tour starts.
async function intoTheFirstView(page, tap) {
  await sleep(7600);
  for (let i = 0; i < 6; ++i) await tap(page, 512, 320);
  await sleep(400);
}

try {
  // Cold start without the service worker: what the first frame costs.
  {
    const context = await browser.createBrowserContext();
    const t0 = Date.now();
    const before = server.served.bytes;
    const page = await open(context, '?nosw=1&seed=1');
    await firstFrame(page);
    const ms = await page.evaluate(() => window.dustvale.stats.firstFrameMs);
    figure('bytes_before_first_frame', server.served.bytes - before);
    figure('first_frame_cold_ms', Math.round(ms));
    figure('first_frame_cold_wall_ms', Date.now() - t0);
    const program = JSON.parse(fs.readFileSync(path.join(site, 'resources.json'))).program;
    figure('wasm_bytes', fs.statSync(path.join(site, program['dustvale.wasm'])).size);
    await shot(page, 'title.png');
    await intoTheFirstView(page, click);
    check((await describe(page)).startsWith('view=1 ') && (await describe(page)).includes('screen=view'),
          'the mouse plays through the prologue into view 1');
    check(await page.evaluate(() => window.dustvale.audioState()) === 'running',
          'the sound is on after the first touch');
    const f0 = await page.evaluate(() => window.dustvale.stats.frames);
    await sleep(3000);
    const still = (await page.evaluate(() => window.dustvale.stats.frames)) - f0;
    figure('frames_per_second_still_view', still / 3);
    check(still === 0, 'a still view draws no frames');
    await page.keyboard.press('ArrowRight');
    await sleep(300);
    const ringFrames = (await page.evaluate(() => window.dustvale.stats.frames)) - f0;
    check(ringFrames > 0, 'an arrow key shows the focus ring');
    await shot(page, 'focus-ring.png');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('KeyI');
    await sleep(400);
    check((await describe(page)).includes('screen=inventory'), 'I opens the inventory');

    // The player's choices land in the page's storage and come back with it.
    await page.keyboard.press('KeyC');
    await page.keyboard.press('F2');
    await page.waitForFunction(() => !window.dustvale.files.pending(), { timeout: 5000 });
    await page.reload();
    await firstFrame(page);
    const kept = await page.evaluate(() => {
      try { return window.dustvale.module.FS.readFile('/save/config/settings.toml', { encoding: 'utf8' }); }
      catch (e) { return ''; }
    });
    check(kept.includes('captions = "hover"') && kept.includes('speech = true'),
          `C and F2 are kept in the browser's storage across a reload (${JSON.stringify(kept)})`);
    await context.close();
  }

  // A phone held sideways: touches play the first scene, open the inventory, and the
  // game saved on the way is there after a reload.
  {
    const context = await browser.createBrowserContext();
    const phone = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };
    const page = await open(context, '?nosw=1&seed=1', phone);
    await firstFrame(page);
    await intoTheFirstView(page, touch);
    await touch(page, 694, 212);
    await sleep(300);
    const moved = await describe(page);
    check(moved.startsWith('view=98 '), `a touch walks to view 98 (${moved})`);
    await touch(page, 900, 590);
    check((await describe(page)).includes('screen=inventory'), 'a touch opens the inventory');
    await shot(page, 'phone-inventory.png');
    await touch(page, 512, 300);
    await page.waitForFunction(() => !window.dustvale.files.pending(), { timeout: 5000 });

    // A second tab finds the game already open.
    const second = await open(context, '?nosw=1');
    await second.waitForSelector('#message:not([hidden])', { timeout: 10000 });
    const text = await second.$eval('#message', (e) => e.textContent);
    check(/already open/.test(text), `a second tab says the game is already open ("${text}")`);
    await second.close();

    // Held upright, the screen letterboxes and the page asks to turn the phone.
    await page.setViewport({ ...phone, width: 390, height: 844, isLandscape: false });
    await sleep(300);
    check(await page.$eval('#turn', (e) => getComputedStyle(e).display !== 'none'),
          'a phone held upright is asked to turn');
    await shot(page, 'phone-upright.png');
    await page.setViewport(phone);

    await page.reload();
    await firstFrame(page);
    const resumed = await describe(page);
    check(resumed.startsWith('view=98 '), `the save made before the reload is loaded (${resumed})`);

    // A damaged save loads as on the desktop: the game starts afresh and plays on.
    await page.goto(server.url + '?nosw=1&files=1');
    await page.waitForFunction(() => window.dustvale && window.dustvale.module, { timeout: 30000 });
    await page.evaluate(async () => {
      const FS = window.dustvale.module.FS;
      const name = FS.readdir('/save').find((f) => /escapefile/.test(f));
      FS.writeFile('/save/' + name, 'garbage\n');
      window.dustvale.files.flush();
      while (window.dustvale.files.pending()) await new Promise((r) => setTimeout(r, 20));
    });
    await page.goto(server.url + '?nosw=1&seed=1');
    await firstFrame(page);
    const fresh = await describe(page);
    check(fresh === 'view=1 hand=hand screen=intro:1 scene=0 message="" timer=- alert=-',
          `a damaged save starts the game afresh (${fresh})`);
    await context.close();
  }

  // Offline after one visit, and the warm start from the service worker's cache.
  {
    const context = await browser.createBrowserContext();
    const page = await open(context, '?seed=1');
    await firstFrame(page);
    await page.waitForFunction(async () => {
      const reg = await navigator.serviceWorker.ready;
      return !!reg.active && !!navigator.serviceWorker.controller;
    }, { timeout: 30000 }).catch(() => page.reload().then(() => firstFrame(page)));
    const listing = JSON.parse(fs.readFileSync(path.join(site, 'resources.json')));
    const served = listing.served.length + listing.shell.length;
    await page.waitForFunction(async (n) => {
      const names = await caches.keys();
      let count = 0;
      for (const name of names) count += (await (await caches.open(name)).keys()).length;
      return count >= n;
    }, { timeout: 120000, polling: 500 }, served).catch(() => {});
    const total = server.served.bytes;
    figure('bytes_total_first_visit_with_offline_copy', total);
    const before = server.served.bytes;
    await page.reload();
    await firstFrame(page);
    figure('first_frame_warm_ms', Math.round(await page.evaluate(() => window.dustvale.stats.firstFrameMs)));
    figure('bytes_warm_start', server.served.bytes - before);
    await page.setOfflineMode(true);
    await page.reload();
    await firstFrame(page);
    await intoTheFirstView(page, click);
    check((await describe(page)).startsWith('view=1 '), 'offline, the page starts and plays');
    await click(page, 694, 212);
    await sleep(500);
    check((await describe(page)).startsWith('view=98 '), 'offline, a tap walks to the next view');
    await shot(page, 'offline-view-98.png');
    await context.close();
  }

  // A new build replaces the offline copy of the old one (its worker is new to the
  // browser because the build writes its version into it).
  {
    const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'dustvale-site-'));
    execFileSync('cp', ['-rs', path.resolve(site) + '/.', copy]);
    const worker = fs.readFileSync(path.join(site, 'service-worker.js'), 'utf8');
    const withVersion = (v) => {
      fs.rmSync(path.join(copy, 'service-worker.js'));
      fs.writeFileSync(path.join(copy, 'service-worker.js'),
                       worker.replace(/const VERSION = '[^']*'/, `const VERSION = '${v}'`));
    };
    withVersion('build-a');
    const other = await servePage(copy);
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    const caches = () => page.evaluate(async () => (await caches.keys()).filter((k) => k.startsWith('dustvale-')));
    const has = (name) => page.waitForFunction(async (n) => (await caches.keys()).includes(n),
                                               { timeout: 30000 }, name).then(() => true, () => false);
    await page.goto(other.url + '?seed=1');
    check(await has('dustvale-build-a'), 'the first visit caches its build');
    await page.waitForFunction(() => !!navigator.serviceWorker.controller, { timeout: 30000 });
    withVersion('build-b');
    await page.reload();
    await page.evaluate(async () => (await navigator.serviceWorker.ready).update()).catch(() => {});
    await has('dustvale-build-b');
    const replaced = await page.waitForFunction(async () => {
      const names = (await caches.keys()).filter((k) => k.startsWith('dustvale-'));
      return names.length === 1 && names[0] === 'dustvale-build-b';
    }, { timeout: 30000, polling: 200 }).then(() => true, () => false);
    check(replaced, `a new build replaces the cached one (${await caches()})`);
    await context.close();
    other.close();
    fs.rmSync(copy, { recursive: true, force: true });
  }
} catch (e) {
  console.error(e);
  failures.push(String(e.message || e));
} finally {
  await browser.close();
  server.close();
}
process.exit(failures.length ? 1 : 0);
