// Paints the game's drawing steps (see engine/backend/web/frame_description.h) on a
// 2D canvas context already scaled to the 1024 x 640 virtual screen. Pictures are
// fetched and decoded by the browser the first time a step names them; until then
// the step is skipped and `onArrival` asks for the frame again. A fetch that failed
// is tried again (see Pictures.scheduleRetry), and its arrival paints the frame too.
'use strict';

// Decoded pictures kept at most, as the desktop keeps a texture budget: the views
// the player left longest ago make room, and are fetched again (from the browser's
// cache) when they show.
const PICTURE_BUDGET_BYTES = 96 << 20;

// A picture whose fetch failed for a reason that may pass (no network, a server
// error) is asked for again: at once when the browser says it is back online, and
// after a pause that doubles from the first to the longest while it stays away.
const RETRY_FIRST_MS = 1000;
const RETRY_LONGEST_MS = 30000;

class Pictures {
  // `locate` turns a resource's name into the address it is served under.
  constructor(readFile, onArrival, locate = (file) => 'resources/' + file) {
    this.readFile = readFile;  // absolute paths: files the game wrote (news pictures)
    this.onArrival = onArrival;
    this.locate = locate;
    this.entries = new Map();  // file -> {state, image, opaque}, least recently drawn first
    this.tinted = new Map();
    this.bytes = 0;
    this.failed = new Set();   // files to fetch again
    this.retryMs = RETRY_FIRST_MS;
    this.retryTimer = null;
  }

  get(file) {
    let e = this.entries.get(file);
    if (!e) {
      e = { state: 'loading', image: null, opaque: false };
      this.load(file, e);
    } else {
      this.entries.delete(file);
    }
    this.entries.set(file, e);
    return e.state === 'ready' ? e : null;
  }

  keepWithinBudget(arrived) {
    for (const [file, e] of this.entries) {
      if (this.bytes <= PICTURE_BUDGET_BYTES) break;
      if (file === arrived || e.state !== 'ready') continue;
      this.bytes -= e.image.width * e.image.height * 4;
      e.image.close();
      this.entries.delete(file);
      this.tinted.clear();
    }
  }

  async load(file, e) {
    let passing = false;  // whether asking again may succeed
    try {
      let blob;
      if (file.startsWith('/')) {
        const type = /\.png$/i.test(file) ? 'image/png' : 'image/jpeg';
        blob = new Blob([this.readFile(file)], { type });
      } else {
        passing = true;
        const res = await fetch(this.locate(file));
        if (!res.ok) {
          // A missing file stays missing; a busy or failing server may recover.
          passing = res.status >= 500 || res.status === 408 || res.status === 429;
          throw new Error(`HTTP ${res.status}`);
        }
        blob = await res.blob();
        passing = false;
      }
      e.image = await createImageBitmap(blob);
      // A JPEG has no transparency; PNGs are drawn over what lies below them.
      e.opaque = /\.jpe?g$/i.test(file);
      e.state = 'ready';
      this.bytes += e.image.width * e.image.height * 4;
      this.retryMs = RETRY_FIRST_MS;
      this.keepWithinBudget(file);
      this.onArrival(file);
    } catch (err) {
      e.state = 'failed';
      console.warn(`RENDER: cannot decode ${file}: ${err.message}`);
      if (passing) {
        this.failed.add(file);
        this.scheduleRetry();
      }
    }
  }

  scheduleRetry() {
    if (this.retryTimer !== null || this.failed.size === 0) return;
    // Offline, only the browser's 'online' event brings a retry (see online()).
    if (typeof navigator !== 'undefined' && navigator.onLine === false) return;
    const wait = this.retryMs;
    this.retryMs = Math.min(this.retryMs * 2, RETRY_LONGEST_MS);
    this.retryTimer = setTimeout(() => {
      this.retryTimer = null;
      this.retryFailed();
    }, wait);
  }

  // The network is back: every picture that failed is asked for again now.
  online() {
    if (this.retryTimer !== null) clearTimeout(this.retryTimer);
    this.retryTimer = null;
    this.retryMs = RETRY_FIRST_MS;
    this.retryFailed();
  }

  retryFailed() {
    const files = [...this.failed];
    this.failed.clear();
    for (const file of files) {
      const e = this.entries.get(file);
      if (!e || e.state !== 'failed') continue;  // released, or already on its way
      e.state = 'loading';
      this.load(file, e);
    }
  }

  // Resolves once every named picture has arrived or failed.
  async settle(files) {
    for (const f of files) this.get(f);
    for (;;) {
      const waiting = files.some((f) => {
        const e = this.entries.get(f);
        return e !== undefined && e.state === 'loading';
      });
      if (!waiting) return;
      await new Promise((r) => setTimeout(r, 10));
    }
  }

  // JPEGs have no transparency, so they count as covering what lies below them
  // before they have arrived; a PNG once it is known to be opaque (never, for now).
  opaque(file) {
    if (/\.jpe?g$/i.test(file)) return true;
    const e = this.entries.get(file);
    return !!e && e.state === 'ready' && e.opaque;
  }

  // The picture multiplied by a colour, as the desktop tints textures.
  tint(file, e, colour) {
    const key = file + '|' + colour;
    let c = this.tinted.get(key);
    if (!c) {
      c = new OffscreenCanvas(e.image.width, e.image.height);
      const g = c.getContext('2d');
      g.drawImage(e.image, 0, 0);
      g.globalCompositeOperation = 'multiply';
      g.fillStyle = colour;
      g.fillRect(0, 0, c.width, c.height);
      g.globalCompositeOperation = 'destination-in';
      g.drawImage(e.image, 0, 0);
      if (this.tinted.size > 64) this.tinted.clear();
      this.tinted.set(key, c);
    }
    return c;
  }
}

class Painter {
  constructor(pictures, texts) {
    this.pictures = pictures;
    this.texts = texts;
  }

  paint(ctx, steps) {
    ctx.save();
    ctx.fillStyle = '#000';
    ctx.fillRect(0, 0, 1024, 640);
    for (const s of steps) {
      ctx.save();
      ctx.globalAlpha = s.a === undefined ? 1 : Math.max(0, Math.min(1, s.a));
      if (s.r) {
        ctx.translate(s.x, s.y);
        ctx.rotate((s.r * Math.PI) / 180);
        ctx.translate(-s.x, -s.y);
      }
      if (s.k === 'i') this.image(ctx, s);
      else if (s.k === 'r') this.shape(ctx, s);
      else if (s.k === 't') this.text(ctx, s);
      ctx.restore();
    }
    ctx.restore();
  }

  image(ctx, s) {
    if (!s.f || s.w <= 0 || s.h <= 0) return;
    const e = this.pictures.get(s.f);
    if (!e) return;
    const source = s.c === '#ffffff' ? e.image : this.pictures.tint(s.f, e, s.c);
    ctx.drawImage(source, s.x - s.w / 2, s.y - s.h / 2, s.w, s.h);
  }

  shape(ctx, s) {
    ctx.fillStyle = s.c;
    if (s.rad > 0) {
      ctx.beginPath();
      ctx.roundRect(s.x - s.w / 2, s.y - s.h / 2, s.w, s.h, Math.min(s.rad, s.w / 2, s.h / 2));
      ctx.fill();
    } else {
      ctx.fillRect(s.x - s.w / 2, s.y - s.h / 2, s.w, s.h);
    }
  }

  text(ctx, s) {
    if (!s.s) return;
    const size = this.texts.drawnSize(s);
    const bold = !!s.b;
    const l = this.texts.layout(s.s, s.l, size, bold, s.wr ? Math.round(s.w) : 0);
    const rtl = l.rtl;
    // Lines of a right-to-left text in a box start at its right edge.
    let align = s.al;
    if (s.wr && rtl && align !== 1) align = align === 0 ? 2 : 0;
    let left, top, boxWidth;
    if (s.wr) {
      boxWidth = s.w;
      left = s.x - s.w / 2;
      top = s.mid ? s.y - l.height / 2 : s.y - s.h / 2;
      if (s.mid) {
        // A box's lines are placed as one block of the text's own width.
        left = s.x - l.width / 2;
        boxWidth = l.width;
      }
    } else if (s.ink) {
      ctx.font = l.font;
      const m = ctx.measureText(s.s);
      const inkLeft = -m.actualBoundingBoxLeft, inkRight = m.actualBoundingBoxRight;
      const inkTop = l.metrics.ascent - m.actualBoundingBoxAscent;
      const inkBottom = l.metrics.ascent + m.actualBoundingBoxDescent;
      left = s.x - (inkLeft + inkRight) / 2;
      top = s.y - (inkTop + inkBottom) / 2;
      boxWidth = l.width;
      align = 0;
    } else {
      boxWidth = l.width;
      left = align === 0 ? s.x : align === 2 ? s.x - l.width : s.x - l.width / 2;
      top = s.y - l.height / 2;
    }
    ctx.font = l.font;
    ctx.fillStyle = s.c;
    ctx.textBaseline = 'alphabetic';
    ctx.direction = rtl ? 'rtl' : 'ltr';
    ctx.textAlign = 'left';
    l.lines.forEach((line, i) => {
      const w = l.widths[i];
      const x = align === 0 ? left : align === 2 ? left + boxWidth - w : left + (boxWidth - w) / 2;
      // textAlign 'left' keeps x the left edge of the run in either direction.
      ctx.fillText(line, x, top + l.metrics.ascent + i * l.metrics.height);
    });
  }
}

if (typeof module !== 'undefined') module.exports = { Painter, Pictures };
