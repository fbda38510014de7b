// A picture whose fetch failed for a reason that passes (no network, a server error)
// is asked for again, after a pause or at once when the browser is back online, and
// its arrival asks for the frame again; a missing file is not asked for again. Runs
// in plain node with stand-ins for the browser's fetching and decoding.
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
globalThis.createImageBitmap = async () => ({ width: 4, height: 4, close() {} });
globalThis.navigator = { onLine: true };
const { Pictures } = require('../../web/painter.js');

const failures = [];
const check = (ok, what) => { console.log(`${ok ? 'ok' : 'FAIL'}: ${what}`); if (!ok) failures.push(what); };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Answers per file, in turn: 'down' (no network), a status, or 'ok'.
function network(plan) {
  const asked = {};
  globalThis.fetch = async (url) => {
    const file = url.replace(/^resources\//, '');
    asked[file] = (asked[file] || 0) + 1;
    const answer = (plan[file] || [])[asked[file] - 1] ?? 'ok';
    if (answer === 'down') throw new TypeError('Failed to fetch');
    const status = answer === 'ok' ? 200 : answer;
    return { ok: status === 200, status, blob: async () => ({}) };
  };
  return asked;
}

const cases = [
  { name: 'no network once', answers: ['down'], arrives: true, asks: 2 },
  { name: 'a server error once', answers: [503], arrives: true, asks: 2 },
  { name: 'no network twice', answers: ['down', 'down'], arrives: true, asks: 3, waitMs: 3300 },
  { name: 'a missing file', answers: [404], arrives: false, asks: 1 },
];
for (const c of cases) {
  const asked = network({ 'a.jpg': c.answers });
  const arrived = [];
  const pictures = new Pictures(() => null, (f) => arrived.push(f));
  pictures.get('a.jpg');
  await sleep(c.waitMs ?? 1300);
  check(arrived.includes('a.jpg') === c.arrives && asked['a.jpg'] === c.asks,
        `${c.name}: ${c.arrives ? 'arrives' : 'stays missing'} after ${c.asks} request(s) ` +
        `(${arrived.length} arrival(s), ${asked['a.jpg']} request(s))`);
  check(pictures.get('a.jpg') !== null === c.arrives, `${c.name}: drawn once there`);
  clearTimeout(pictures.retryTimer);
}

// Offline, no timer asks again; the browser's 'online' brings every failed one at once.
{
  const asked = network({ 'a.jpg': ['down'], 'b.jpg': ['down'] });
  const arrived = [];
  const pictures = new Pictures(() => null, (f) => arrived.push(f));
  navigator.onLine = false;
  pictures.get('a.jpg');
  pictures.get('b.jpg');
  await sleep(1300);
  check(asked['a.jpg'] === 1 && pictures.retryTimer === null, 'offline: not asked for again on a timer');
  navigator.onLine = true;
  pictures.online();
  await sleep(20);
  check(arrived.includes('a.jpg') && arrived.includes('b.jpg'), 'back online: every failed picture arrives at once');
}

process.exit(failures.length ? 1 : 0);
