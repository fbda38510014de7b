// The page as a player meets it, in headless Chromium: a picture whose fetch failed
// comes back with the network; the mouse's help (names and the hand under the
// pointer, held Tab, C and the caption mode kept for the next visit); no wake-up on a
// still view; the page's own texts in the game's language; and a returning visitor
// who gets a picture changed by a new build, with the shell fetched once.
//
//   node page_player_checks.mjs SITE RESOURCES
// SITE is a built site (its program is reused), RESOURCES the desktop build's
// resources. Exit status: 0 all checks passed, 1 a check failed, 77 no chromium.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { servePage, launchBrowser } from './page_support.mjs';

const [site, resources] = process.argv.slice(2);
if (!fs.existsSync(path.join(site || '', 'resources.json'))) {
  console.log(`no web build in ${site} (scripts/build-web)`);
  process.exit(77);
}
const here = path.dirname(new URL(import.meta.url).pathname);
const require = createRequire(import.meta.url);
const { PageTexts, PAGE_TEXT_IDS } = require('../../web/page-texts.js');
const tableText = (lang, name) => PageTexts.parse(
  fs.readFileSync(path.join(resources, 'messages', `${lang}.txt`), 'utf8'), PAGE_TEXT_IDS)
  .get(PAGE_TEXT_IDS[name]);

const browser = await launchBrowser();
if (!browser) process.exit(77);
const failures = [];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const figure = (name, value) => console.log('figure: ' + JSON.stringify({ [name]: value }));
function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAIL'}: ${what}`);
  if (!ok) failures.push(what);
}
const until = (page, fn, arg, ms = 10000) =>
  page.waitForFunction(fn, { timeout: ms, polling: 50 }, arg).then(() => true, () => false);

async function open(context, url, before) {
  const page = await context.newPage();
  page.on('pageerror', (e) => console.error('page error:', e.message));
  if (process.env.PAGE_CONSOLE) page.on('console', (m) => console.error('page:', m.text()));
  await page.setViewport({ width: 1024, height: 640 });
  if (before) await before(page);
  await page.goto(url);
  return page;
}
const started = (page) => until(page, () => window.dustvale && window.dustvale.stats.firstFrameMs !== null,
                                undefined, 30000);
const describe = (page) => page.evaluate(() => window.dustvale.describe());
const state = (page, file) => page.evaluate((f) => {
  const e = window.dustvale.pictures.entries.get(f);
  return e ? e.state : 'none';
}, file);
const texts = (page, s) => page.evaluate((t) => window.dustvale.lastFrame()
  .filter((step) => step.k === 't' && step.s === t).length, s);
async function intoTheFirstView(page) {
  await sleep(7600);
  for (let i = 0; i < 6; ++i) {
    await page.mouse.click(512, 320);
    await sleep(150);
  }
  await sleep(400);
}

const server = await servePage(site);
try {
  // A picture whose first request fails is fetched again and painted; one that fails
  // while the browser is offline comes as soon as it is back online.
  {
    const context = await browser.createBrowserContext();
    let failed = null;
    const page = await open(context, server.url + '?nosw=1&seed=1', async (p) => {
      await p.setRequestInterception(true);
      p.intercepting = true;
      p.on('request', (r) => {
        if (!r.isInterceptResolutionHandled || r.isInterceptResolutionHandled()) return;
        if (!p.intercepting) return;
        if (failed === null && /\/resources\/.*\.jpg$/.test(r.url())) {
          failed = r.url();
          r.abort('internetdisconnected');
        } else {
          r.continue();
        }
      });
    });
    check(await started(page), 'the page starts');
    const file = await page.evaluate((url) => Object.entries(window.dustvale.listing.names)
      .find(([, served]) => url.endsWith('/' + served))[0], failed);
    const framesThen = await page.evaluate(() => window.dustvale.stats.frames);
    check(await until(page, (f) => window.dustvale.pictures.entries.get(f).state === 'ready', file),
          `a picture whose request failed once is fetched again (${file})`);
    await sleep(100);
    check(await page.evaluate((n) => window.dustvale.stats.frames > n, framesThen),
          'and its arrival paints the frame again');
    await intoTheFirstView(page);
    check((await describe(page)).startsWith('view=1 '), 'the mouse plays into view 1');

    // A still view: the loop sleeps once nothing is due.
    await until(page, () => window.dustvale.stats.idle === true, undefined, 15000);
    const turns = await page.evaluate(() => window.dustvale.stats.turns);
    await sleep(3000);
    const woken = (await page.evaluate(() => window.dustvale.stats.turns)) - turns;
    figure('wake_ups_per_second_still_view', woken / 3);
    check(woken === 0, `a still view without timers wakes the page's loop never (${woken} in 3 s)`);

    // Hover: the spot's name beside the pointer and the hand; nothing over bare wall.
    const plates = await texts(page, 'window');
    await page.mouse.move(700, 200);
    await sleep(200);
    check(await texts(page, 'window') === plates + 1, 'the mouse over the window shows its name');
    check(await page.$eval('#game', (c) => c.style.cursor) === 'pointer', 'and the hand');
    await page.mouse.move(512, 20);
    await sleep(200);
    check(await texts(page, 'window') === plates && await page.$eval('#game', (c) => c.style.cursor) === '',
          'over bare wall, no name and the arrow');

    // Held Tab outlines every spot; letting go takes the outlines away.
    const steps = await page.evaluate(() => window.dustvale.lastFrame().length);
    await page.keyboard.down('Tab');
    await sleep(200);
    const outlined = await page.evaluate(() => window.dustvale.lastFrame().length);
    check(outlined > steps + 10, `held Tab outlines the spots (${steps} -> ${outlined} steps)`);
    await page.keyboard.up('Tab');
    await sleep(200);
    check(await page.evaluate(() => window.dustvale.lastFrame().length) === steps, 'letting Tab go clears them');

    // C: captions on hover, kept in the player's settings (the browser's storage) for
    // the next visit.
    await page.keyboard.press('c');
    await sleep(300);
    check(await texts(page, 'window') === 0, 'C hides the caption plates (hover mode)');
    await page.waitForFunction(() => !window.dustvale.files.pending(), { timeout: 5000 });
    page.intercepting = false;
    await page.setRequestInterception(false);
    await page.reload();
    await started(page);
    if (!(await describe(page)).includes('screen=view')) await intoTheFirstView(page);
    check((await describe(page)).startsWith('view=1 '), 'the next visit plays into view 1 again');
    check(await texts(page, 'window') === 0, 'with captions still on hover');
    await page.mouse.move(700, 200);
    await sleep(200);
    check(await texts(page, 'window') === 1, 'and the name under the mouse');
    await page.mouse.move(512, 20);
    await sleep(200);

    // Offline: the next view's picture fails; back online, it arrives at once.
    await page.setOfflineMode(true);
    await page.mouse.click(694, 212);
    await sleep(600);
    const view = (await describe(page)).match(/^view=(\d+)/)[1];
    const pending = await page.evaluate(() => [...window.dustvale.pictures.failed]);
    check(pending.length > 0, `offline, the next view's picture fails (view ${view}: ${pending})`);
    await sleep(1500);
    check(await state(page, pending[0]) === 'failed', 'and is not asked for again while offline');
    const before = await page.evaluate(() => window.dustvale.stats.frames);
    await page.setOfflineMode(false);
    check(await until(page, (f) => window.dustvale.pictures.entries.get(f).state === 'ready', pending[0], 800),
          'back online, it is fetched at once');
    await sleep(100);
    check(await page.evaluate((n) => window.dustvale.stats.frames > n, before), 'and the view painted again');
    await context.close();
  }

  // The page's texts in the game's language: Arabic right to left; a second tab and a
  // browser that keeps no files, in Japanese; landmarks and a heading in each state.
  {
    const context = await browser.createBrowserContext();
    const ar = await open(context, server.url + '?nosw=1&seed=1&lang=ar');
    await started(ar);
    const doc = await ar.evaluate(() => ({ lang: document.documentElement.lang, dir: document.documentElement.dir,
                                           turn: document.getElementById('turn').textContent }));
    check(doc.lang === 'ar' && doc.dir === 'rtl', `Arabic: <html lang="ar" dir="rtl"> (${doc.lang}, ${doc.dir})`);
    check(doc.turn === tableText('ar', 'turn'), `Arabic: the turn-your-phone line from the table (${doc.turn})`);
    await context.close();

    const jaContext = await browser.createBrowserContext();
    const ja = await open(jaContext, server.url + '?nosw=1&seed=1&lang=ja_JP');
    await started(ja);
    check(await ja.evaluate(() => document.documentElement.lang) === 'ja', 'Japanese: <html lang="ja">');
    const landmarks = (p) => p.evaluate(() => ({
      main: !!document.querySelector('main #game') && !!document.querySelector('main #message'),
      heading: document.querySelector('main h1') !== null,
    }));
    const playing = await landmarks(ja);
    check(playing.main && playing.heading, 'the playing page: canvas and messages in the main landmark, a heading');
    const second = await open(jaContext, server.url + '?nosw=1&lang=ja');
    await second.waitForSelector('#message:not([hidden])', { timeout: 30000 });
    const said = await second.$eval('#message', (e) => e.textContent);
    check(said === tableText('ja', 'alreadyOpen'), `Japanese: a second tab says the game is open (${said})`);
    const secondDoc = await landmarks(second);
    const headingShown = await second.$eval('main h1', (h) => h.getBoundingClientRect().height > 1);
    check(secondDoc.main && secondDoc.heading && headingShown, 'the second tab: a main landmark and a heading');
    await jaContext.close();

    const noStorage = await browser.createBrowserContext();
    const bare = await open(noStorage, server.url + '?nosw=1&seed=1&lang=ja', (p) => p.evaluateOnNewDocument(() => {
      Object.defineProperty(window, 'indexedDB', { value: undefined });
    }));
    await started(bare);
    const notice = await bare.$eval('#notice', (e) => (e.hidden ? '' : e.textContent));
    check(notice === tableText('ja', 'unsaved'), `Japanese: a browser keeping no files is told so (${notice})`);
    await noStorage.close();
  }
} catch (e) {
  console.error(e);
  failures.push(String(e.message || e));
} finally {
  server.close();
}

// A returning visitor: the first visit caches the game for offline play with the
// shell sent once; a new build changes one picture; the next visit shows the new one.
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'dustvale-builds-'));
try {
  const res = path.join(work, 'resources');
  const built = path.join(work, 'site');
  execFileSync('cp', ['-rs', path.resolve(resources) + '/.', res]);
  const assemble = (version) => execFileSync('python3', [
    path.join(here, '../../web/assemble_site.py'), '--page', path.join(here, '../../web'),
    '--resources', res, '--site', built, '--program', path.resolve(site), '--version', version, '--link']);
  assemble('a');
  const server2 = await servePage(built);
  const context = await browser.createBrowserContext();
  const page = await open(context, server2.url + '?seed=1');
  await started(page);
  check(await until(page, () => !!navigator.serviceWorker.controller, undefined, 30000), 'the worker takes the page');
  const listingA = JSON.parse(fs.readFileSync(path.join(built, 'resources.json')));
  await until(page, async (n) => {
    const names = (await caches.keys()).filter((k) => k.startsWith('dustvale-'));
    return names.length === 1 && (await (await caches.open(names[0])).keys()).length >= n;
  }, listingA.served.length + listingA.shell.length, 120000);
  const wasm = listingA.program['dustvale.wasm'];
  const sent = server2.served.requests.filter((r) => r.path === wasm).length;
  figure('first_visit_bytes_with_offline_copy', server2.served.bytes);
  check(sent === 1, `the first visit sends the program once, offline copy included (${sent})`);

  // The picture the title shows, replaced by a picture of another size.
  const shown = await page.evaluate(() => window.dustvale.lastFrame()
    .find((s) => s.k === 'i' && /\.jpg$/.test(s.f) && !s.f.startsWith('/')).f);
  const [other, width] = await page.evaluate(async (f) => {
    const widthOf = async (file) => (await createImageBitmap(
      await (await fetch(window.dustvale.listing.names[file])).blob())).width;
    const old = await widthOf(f);
    for (const file of Object.keys(window.dustvale.listing.names).filter((n) => /^overview_.*\.jpg$/.test(n))) {
      const w = await widthOf(file);
      if (w !== old) return [file, w];
    }
    return [null, 0];
  }, shown);
  fs.rmSync(path.join(res, shown));
  fs.symlinkSync(path.resolve(resources, other), path.join(res, shown));
  assemble('b');
  let seen = 0;
  for (let visit = 0; visit < 2 && seen !== width; ++visit) {
    await page.reload();
    await started(page);
    await until(page, (f) => window.dustvale.pictures.entries.get(f)?.state === 'ready', shown);
    seen = await page.evaluate((f) => window.dustvale.pictures.entries.get(f).image.width, shown);
  }
  check(seen === width, `a picture changed by a new build reaches a returning visitor (${shown}: ${seen} px wide, new ${width})`);
  const oldGone = await until(page, async () => (await caches.keys()).filter((k) => k.startsWith('dustvale-')).length === 1,
                              undefined, 30000);
  check(oldGone, 'the new build\'s offline copy replaces the old one');
  await context.close();
  server2.close();
} catch (e) {
  console.error(e);
  failures.push(String(e.message || e));
} finally {
  fs.rmSync(work, { recursive: true, force: true });
  await browser.close();
}
process.exit(failures.length ? 1 : 0);
