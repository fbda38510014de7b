// One game in the page against the publisher's server (see news_from_publisher.sh):
// with the server up the news pop-up shows on the title screen, with it down the
// intro goes on as ever.
//   node news_check.mjs SITE up|huge|down
import { servePage, launchBrowser } from './page_support.mjs';

const [site, mode] = process.argv.slice(2);
const browser = await launchBrowser();
if (!browser) process.exit(77);
const server = await servePage(site);
const log = [];
let ok = true;
const check = (good, what) => {
  console.log(`${good ? 'ok' : 'FAIL'}: ${what}`);
  ok &&= good;
};
try {
  const page = await browser.newPage();
  page.on('console', (m) => log.push(m.text()));
  await page.goto(`${server.url}?nosw=1&seed=1&lang=en`);
  await page.waitForFunction(() => window.dustvale && window.dustvale.stats.firstFrameMs !== null,
                             { timeout: 30000 });
  const until = (pattern, ms) => page.waitForFunction(
    (p) => new RegExp(p).test(window.dustvale.describe()), { timeout: ms, polling: 100 }, pattern)
    .then(() => true, () => false);
  if (mode === 'up') {
    check(await until('screen=news', 20000), 'the news pop-up shows on the title screen');
    const has = (text) => log.some((l) => l.includes(text));
    check(has('BACKBONE: Call home worked and we received new configs.'), 'the signed configuration is taken');
    check(has('SERVER CONFIG: NEW News loaded! (dvnews1).'), 'the news package is fetched, verified and unpacked');
    await page.screenshot({ path: process.env.NEWS_SHOT || '/dev/null' }).catch(() => {});
  } else if (mode === 'huge') {
    check(await until('screen=intro:3', 20000), 'with a package too large the intro goes on to the title');
    check(log.some((l) => /cut off at the \d+ bytes a package may have/.test(l)),
          'a package beyond the cap is cut off while it arrives');
  } else {
    check(await until('screen=intro:3', 20000), 'with the server down the intro goes on to the title');
    check(log.some((l) => l.includes('BACKBONE: Call home failed.')), 'the failed call home is logged');
  }
} finally {
  await browser.close();
  server.close();
}
process.exit(ok ? 0 : 1);
