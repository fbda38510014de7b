// The page keeps decoded pictures within a budget, as the desktop keeps its texture
// budget: the least recently drawn go first, never the one just arrived, and a
// picture dropped is fetched again when it shows. Runs in plain node with stand-ins
// for the browser's decoding.
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
let closed = [];
globalThis.fetch = async () => ({ ok: true, blob: async () => ({}) });
// A full-screen picture: 1024 x 640 x 4 bytes, 2.5 MiB.
globalThis.createImageBitmap = async () => ({ width: 1024, height: 640, close() { closed.push(this); } });
const { Pictures } = require('../../web/painter.js');

const failures = [];
const check = (ok, what) => { console.log(`${ok ? 'ok' : 'FAIL'}: ${what}`); if (!ok) failures.push(what); };
const arrived = [];
const pictures = new Pictures(() => new Uint8Array(), (f) => arrived.push(f));
const settle = () => new Promise((r) => setTimeout(r, 5));

// 60 views of 2.5 MiB: 150 MiB, beyond the 96 MiB budget.
for (let i = 1; i <= 60; ++i) {
  pictures.get(`${i}.jpg`);
  await settle();
  pictures.get('1.jpg');  // the view the player keeps coming back to
}
check(pictures.bytes <= 96 << 20, `decoded pictures stay within the budget (${pictures.bytes >> 20} MiB)`);
check(closed.length > 0, 'the pictures dropped are released');
check(pictures.get('1.jpg') !== null, 'the picture drawn most recently is kept');
check(pictures.get('60.jpg') !== null, 'the picture just arrived is kept');
check(pictures.get('2.jpg') === null, 'a picture dropped long ago is fetched again');
await settle();
check(pictures.get('2.jpg') !== null, '... and shows once it has arrived');
process.exit(failures.length ? 1 : 0);
