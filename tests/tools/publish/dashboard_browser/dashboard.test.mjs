// The publisher's dashboard in headless Chromium: what a publisher sees after the
// game has reported, and what the login lets through. Usage:
//   node dashboard.test.mjs BASE_URL PASSWORD SHOTS_DIR
// BASE_URL is the server's root ("http://127.0.0.1:PORT"). Exits 1 on the first
// check that fails.
import http from 'node:http';
import puppeteer from 'puppeteer-core';

const [base, password, shots] = process.argv.slice(2);
const fail = (why) => { console.error(`dashboard test: ${why}`); process.exit(1); };
const check = (ok, why) => { if (!ok) fail(why); };

// A report as the game writes it: escaped fields and a request key for now.
const escape = (text) => [...Buffer.from(text, 'utf8')]
  .map((b) => (/[A-Za-z0-9_]/.test(String.fromCharCode(b)) ? String.fromCharCode(b)
    : '%' + b.toString(16).padStart(2, '0'))).join('');
const byteSum = (text) => [...Buffer.from(text, 'utf8')].reduce((a, b) => a + b, 0);
let draw = 0;
function report(device, language, primary, secondary, config = '0') {
  draw += 1;
  const now = Math.floor(Date.now() / 1000);
  const key = [draw, now, device.slice(0, 2), 'qx', 'si', byteSum(primary), byteSum(secondary), draw]
    .map((p) => escape(String(p))).join(':');
  const fields = [['QUORVANE', 'INC'], ['REQUEST_KEY', escape(Buffer.from(key).toString('base64'))],
    ['SERVER_CONFIG', config], ['DID', device], ['GID', escape('qx.dv1')], ['BID', 'lite'], ['MID', 'simulator'],
    ['VID', '6'], ['LID', language], ['OSCID', 'US'], ['OSLID', language], ['CUSTOM_PRI', escape(primary)],
    ['CUSTOM_SEC', escape(secondary)]];
  return fields.map(([n, v]) => `${n}=${v}`).join('&');
}

async function send(body) {
  const r = await fetch(`${base}/backbone/callhome.php`, {
    method: 'POST', body, headers: { 'Content-Type': 'application/x-www-form-urlencoded' } });
  check(r.status === 200, `report answered ${r.status}`);
}

// Three players: five starts, two news taps, a carousel tap, three shares, a rating;
// and twelve more in an experiment below.
const events = [
  ['dev1', 'en', 'Hi', 'NA'], ['dev2', 'ru', 'Hi', 'NA'], ['dev3', 'pt', 'Hi', 'NA'],
  ['dev1', 'en', 'Hi', 'NA'], ['dev2', 'ru', 'Hi', 'NA'],
  ['dev1', 'en', 'news_tapped', 'qx.ss1'], ['dev2', 'ru', 'news_tapped', 'qx.ss1'],
  ['dev3', 'pt', 'carousel_tapped', 'qx.rr1'],
  ['dev1', 'en', 'game_shared', 'facebook'], ['dev2', 'ru', 'game_shared', 'facebook'],
  ['dev3', 'pt', 'game_shared', 'email'], ['dev1', 'en', 'rate_game', 'legacy'],
];
for (const e of events) await send(report(...e));
// The experiment's players, six in each arm, told apart by the version they report.
for (let i = 0; i < 12; i += 1) {
  const [device, arm] = [`arm${i}`, String(1 + (i % 2))];
  for (const [what, detail] of [['Hi', 'NA'], ['Hi', 'NA'], ['news_tapped', 'qx.ex1'], ['milestone', '100']]
    .slice(0, 2 + (i % 3))) await send(report(device, 'en', what, detail, arm));
}

// Another site on this machine, whose page posts to the dashboard.
const evil = http.createServer((req, res) => {
  res.setHeader('Content-Type', 'text/html');
  res.end(`<form id="f" method="post" action="${base}${req.url}">` +
    `<input name="password" value="${password}"><input name="csrf" value="x"></form>`);
});
await new Promise((done) => evil.listen(0, '127.0.0.1', done));
const evilBase = `http://127.0.0.1:${evil.address().port}`;

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--no-default-browser-check'],
});
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 900 });

  // Without a session: every page leads to the login, every export is refused.
  for (const path of ['/dashboard', '/dashboard/table/shares']) {
    await page.goto(base + path);
    check(page.url() === `${base}/dashboard/login`, `${path} without a session showed ${page.url()}`);
  }
  const exportStatus = (await page.goto(`${base}/dashboard/export/shares.csv`)).status();
  check(exportStatus === 401, `export without a session answered ${exportStatus}`);
  await page.goto(`${base}/dashboard/login`);
  await page.screenshot({ path: `${shots}/login.png` });

  // A wrong password is refused, slowly, and the next try must wait.
  const start = Date.now();
  await page.type('#password', 'not the password');
  const [wrongNav] = await Promise.all([page.waitForNavigation(), page.click('button[type=submit]')]);
  const wrongMs = Date.now() - start;
  check(wrongMs >= 900, `a wrong password was answered in ${wrongMs} ms`);
  check((await page.content()).includes('Wrong password.'), 'no "Wrong password." on the page');
  await page.type('#password', password);
  const early = await Promise.all([page.waitForNavigation(), page.click('button[type=submit]')]);
  check(early[0].status() === 429, `an immediate second try answered ${early[0].status()}`);
  await page.screenshot({ path: `${shots}/login-refused.png` });

  // A post from another site is refused, even with the right password.
  const other = await browser.newPage();
  await other.goto(`${evilBase}/dashboard/login`);
  const crossSite = await Promise.all([other.waitForNavigation(), other.$eval('#f', (f) => f.submit())]);
  check(crossSite[0].status() === 403, `a cross-site login answered ${crossSite[0].status()}`);

  await new Promise((done) => setTimeout(done, 2200));  // the wait after the failure
  await page.bringToFront();  // keys go to the tab in front
  await page.goto(`${base}/dashboard/login`);
  await page.type('#password', password);
  await Promise.all([page.waitForNavigation(), page.click('button[type=submit]')]);
  check(page.url() === `${base}/dashboard`, `the login led to ${page.url()}`);

  // The numbers match the reports sent.
  const cells = async (section) => page.$$eval(`#${section} tbody tr`,
    (rows) => rows.map((r) => [...r.querySelectorAll('td')].map((td) => td.textContent)));
  const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
  check(same(await cells('shares'), [['facebook', '2'], ['email', '1']]), `shares: ${JSON.stringify(await cells('shares'))}`);
  check(same(await cells('news'), [['qx.ex1', '8'], ['qx.ss1', '2']]), `news: ${JSON.stringify(await cells('news'))}`);
  check(same(await cells('carousel'), [['qx.rr1', '1']]), 'carousel taps');
  check(same(await cells('ratings'), [['legacy', '1']]), 'ratings');
  check(same(await cells('languages'), [['en', '13'], ['pt', '1'], ['ru', '1']]), 'players by language');
  const starts = await page.$$eval('#starts svg text', (t) => t.map((x) => x.textContent));
  check(starts.includes('29'), `starts chart: ${JSON.stringify(starts)}`);
  await page.screenshot({ path: `${shots}/overview.png`, fullPage: true });

  // A cross-site post cannot log the publisher out: the cookie stays home.
  await other.goto(`${evilBase}/dashboard/logout`);
  const crossLogout = await Promise.all([other.waitForNavigation(), other.$eval('#f', (f) => f.submit())]);
  check([401, 403].includes(crossLogout[0].status()), `a cross-site logout answered ${crossLogout[0].status()}`);
  await page.bringToFront();
  await page.goto(`${base}/dashboard/table/shares`);
  check(page.url() === `${base}/dashboard/table/shares`, 'the session ended by a cross-site post');
  await page.screenshot({ path: `${shots}/table-shares.png`, fullPage: true });

  // The experiment's page: every measure arm by arm, and its chart.
  await page.goto(`${base}/dashboard`);
  await Promise.all([page.waitForNavigation(), page.click('#experiments a')]);
  check(page.url() === `${base}/dashboard/experiment/ads?game=qx.dv1`, `the experiment link led to ${page.url()}`);
  const arms = await cells('experiment-ads');
  check(arms.length === 20, `the experiment table has ${arms.length} rows`);
  check(same(arms.slice(0, 2).map((r) => r.slice(0, 4)),
    [['Starts per player', 'A (v1)', '6', '2.00'], ['Starts per player', 'B (v2)', '6', '2.00']]),
  `starts per arm: ${JSON.stringify(arms.slice(0, 2))}`);
  const finished = arms.filter((r) => r[0] === 'Finished the game').map((r) => r[3]);
  check(same(finished, ['33.3 %', '33.3 %']), `finished per arm: ${JSON.stringify(finished)}`);
  check((await page.$$('#experiment-ads svg rect')).length === 8, 'the chart has a bar per arm and share');
  await page.screenshot({ path: `${shots}/experiment.png`, fullPage: true });

  // On a phone: nothing wider than the screen.
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true });
  for (const [path, shot] of [['/dashboard', 'overview-phone'], ['/dashboard/experiment/ads', 'experiment-phone']]) {
    await page.goto(`${base}${path}`);
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    check(overflow <= 0, `${path} is ${overflow} px wider than a phone`);
    await page.screenshot({ path: `${shots}/${shot}.png`, fullPage: true });
  }

  await Promise.all([page.waitForNavigation(), page.click('header button[type=submit]')]);
  check(page.url() === `${base}/dashboard/login`, 'logout did not lead to the login');
  await page.goto(`${base}/dashboard`);
  check(page.url() === `${base}/dashboard/login`, 'the dashboard still showed after logout');
  console.log(`dashboard test: passed; screenshots in ${shots}`);
} finally {
  await browser.close();
  evil.close();
}
