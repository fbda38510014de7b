// The page around the game: loads the program and its resources (with a progress
// bar), keeps the player's files in the browser's storage, sizes the canvas, turns
// pointer, touch, key and controller input into the game's, and runs the frame loop.
//
// URL parameters: lang=ar, seed=N, now=SECONDS, demo=1, offline=1 for a game;
// script=URL runs that script as the headless runner does and shows its lines;
// files=1 only opens the player's files (window.dustvale.module.FS, under /save), to
// put a save file in place by hand or from a test.
// window.dustvale.runScript(text, {lang, seed, now, demo}) does the same from code and
// resolves to {status, out, error, shots: [{file, png}]} (png as a data: URL).
'use strict';

(function () {
  const W = 1024, H = 640;
  const params = new URLSearchParams(location.search);
  const $ = (id) => document.getElementById(id);
  const stats = { frames: 0, turns: 0, sounds: 0, firstFrameMs: null };
  const dustvale = { stats, ready: null };
  window.dustvale = dustvale;

  function showMessage(text) {
    document.body.classList.add('stopped');
    $('loading').hidden = true;
    $('game').hidden = true;
    const m = $('message');
    m.textContent = text;
    m.hidden = false;
  }

  // A line that shows for a while over the game (role=status: read out once).
  function showNotice(text, ms = 8000) {
    const n = $('notice');
    n.textContent = text;
    n.hidden = false;
    setTimeout(() => { n.hidden = true; }, ms);
  }

  function progress(fraction) {
    $('progress').value = Math.max(0, Math.min(1, fraction));
  }

  // Fetches with progress; total is the expected size when the server does not say.
  async function fetchBytes(url, onBytes) {
    const res = await fetch(url);
    if (!res.ok) throw new Error(`${url}: HTTP ${res.status}`);
    const reader = res.body.getReader();
    const parts = [];
    let n = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      n += value.length;
      onBytes(n);
    }
    const out = new Uint8Array(n);
    let at = 0;
    for (const p of parts) { out.set(p, at); at += p.length; }
    return out;
  }

  // One game per origin, as the desktop's lock allows one copy per documents folder.
  function holdTheGameLock() {
    if (!navigator.locks) return Promise.resolve(true);
    return new Promise((resolve) => {
      navigator.locks.request('dustvale-game', { ifAvailable: true }, (lock) => {
        resolve(lock !== null);
        return lock ? new Promise(() => {}) : undefined;  // held while the page lives
      });
    });
  }

  // ---- the player's files: /save lives in IndexedDB, written through after changes.
  function storage(Module) {
    const FS = Module.FS;
    let syncing = false, again = false, timer = null;
    const sync = () => {
      timer = null;
      if (syncing) { again = true; return; }
      syncing = true;
      FS.syncfs(false, (err) => {
        syncing = false;
        if (err) console.warn('files: cannot write to the browser storage:', err);
        if (again) { again = false; schedule(); }
        dustvale.lastSync = performance.now();
      });
    };
    const schedule = () => { if (!timer) timer = setTimeout(sync, 0); };
    // Every file the program closes, renames or removes under /save is written
    // through on the same turn, so a closed tab loses nothing.
    const touched = (path) => typeof path === 'string' && path.startsWith('/save');
    const wrap = (name, pathOf) => {
      const original = FS[name];
      FS[name] = function (...args) {
        const r = original.apply(this, args);
        if (args.length > 0 && touched(pathOf(args))) schedule();
        return r;
      };
    };
    wrap('close', (a) => a[0] && a[0].path);
    wrap('rename', (a) => a[0]);
    wrap('unlink', (a) => a[0]);
    wrap('rmdir', (a) => a[0]);
    return {
      mount: () => new Promise((resolve, reject) => {
        FS.mkdir('/save');
        FS.mount(Module.IDBFS, {}, '/save');
        FS.syncfs(true, (err) => (err ? reject(err) : resolve()));
      }),
      flush: sync,
      pending: () => syncing || timer !== null,
    };
  }

  function writeResources(FS, listing, bundle) {
    const made = new Set();
    const dirOf = (p) => p.substring(0, p.lastIndexOf('/'));
    const mkdirs = (dir) => {
      if (!dir || made.has(dir)) return;
      mkdirs(dirOf(dir));
      try { FS.mkdir(dir); } catch (e) { /* there already */ }
      made.add(dir);
    };
    for (const f of listing.files) {
      const path = '/res/' + f.path;
      mkdirs(dirOf(path));
      FS.writeFile(path, bundle.subarray(f.offset, f.offset + f.size));
    }
  }

  // ---- sound: Web Audio, started by the first touch or key as browsers require.
  // A running audio context costs the renderer CPU even in silence (it renders
  // silence continuously), so it sleeps a moment after the last sound has ended.
  const AUDIO_IDLE_MS = 2000;

  function sounds(locate) {
    let ctx = null, unlocked = false, playing = 0, idleTimer = null;
    const buffers = new Map();
    const rest = () => {
      clearTimeout(idleTimer);
      idleTimer = setTimeout(() => { if (playing === 0 && ctx.state === 'running') ctx.suspend(); }, AUDIO_IDLE_MS);
    };
    return {
      unlock() {
        if (!ctx) {
          const AC = window.AudioContext || window.webkitAudioContext;
          if (AC) ctx = new AC();
        }
        if (!ctx) return;
        if (!unlocked) {
          unlocked = true;
          ctx.resume().then(() => { if (playing === 0) rest(); });
        }
      },
      // 'running' once the player's first touch or key allowed sound, though the
      // context may be asleep between sounds.
      state: () => (!ctx ? 'none' : unlocked ? 'running' : ctx.state),
      // A sound asked for before the first touch is not heard: browsers allow no
      // sound until the player has acted on the page.
      async play(file) {
        if (!ctx || !unlocked) return;
        ++playing;
        clearTimeout(idleTimer);
        try {
          if (ctx.state !== 'running') await ctx.resume();
          let buffer = buffers.get(file);
          if (!buffer) {
            const res = await fetch(locate(file));
            buffer = await ctx.decodeAudioData(await res.arrayBuffer());
            buffers.set(file, buffer);
          }
          const src = ctx.createBufferSource();
          src.buffer = buffer;
          src.connect(ctx.destination);
          src.onended = () => { if (--playing === 0) rest(); };
          src.start();
          stats.sounds++;
        } catch (e) {
          if (--playing === 0) rest();
          console.warn(`audio: cannot play ${file}: ${e.message}`);
        }
      },
    };
  }

  const PHONE = /Android|iPhone|iPad/i;
  const VOICES = { zhs: 'zh-CN', zht: 'zh-TW', ido: 'id', tl: 'fil' };

  function host(Module, canvas, listing, wake) {
    const texts = new TextSetter();
    // Pictures and sounds are served under names carrying their content's digest.
    const locate = (file) => listing.names[file] || 'resources/' + file;
    const pictures = new Pictures((path) => Module.FS.readFile(path), () => repaint(), locate);
    window.addEventListener('online', () => pictures.online());
    const painter = new Painter(pictures, texts);
    const audio = sounds(locate);
    const ctx = canvas.getContext('2d', { alpha: false });
    let last = null, view = { scale: 1, left: 0, top: 0 }, repaintOwed = false;

    function layoutCanvas() {
      const dpr = window.devicePixelRatio || 1;
      const cw = window.innerWidth, ch = window.innerHeight;
      canvas.style.width = cw + 'px';
      canvas.style.height = ch + 'px';
      canvas.width = Math.round(cw * dpr);
      canvas.height = Math.round(ch * dpr);
      const scale = Math.min(cw / W, ch / H);
      view = { scale, left: (cw - W * scale) / 2, top: (ch - H * scale) / 2, dpr };
    }

    function paint() {
      if (!last) return;
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.fillStyle = '#000';
      ctx.fillRect(0, 0, canvas.width, canvas.height);
      const s = view.scale * view.dpr;
      ctx.setTransform(s, 0, 0, s, view.left * view.dpr, view.top * view.dpr);
      ctx.imageSmoothingQuality = 'high';
      painter.paint(ctx, last);
      stats.frames++;
      if (stats.firstFrameMs === null) {
        stats.firstFrameMs = performance.now();  // since the navigation started
        $('loading').hidden = true;
        document.body.classList.add('playing');
        if (dustvale.onFirstFrame) setTimeout(dustvale.onFirstFrame, 0);
      }
    }

    function repaint() {
      if (repaintOwed) return;
      repaintOwed = true;
      requestAnimationFrame(() => { repaintOwed = false; paint(); });
    }

    return {
      texts, pictures, painter, audio, layoutCanvas, repaint,
      // The screen's point under a client position, measured on the canvas as laid
      // out now, so it holds under the browser's zoom and a pinch.
      toVirtual(clientX, clientY, clamp = true) {
        const r = canvas.getBoundingClientRect();
        const scale = Math.min(r.width / W, r.height / H);
        const x = (clientX - r.left - (r.width - W * scale) / 2) / scale;
        const y = (clientY - r.top - (r.height - H * scale) / 2) / scale;
        return clamp ? [Math.max(0, Math.min(W, x)), Math.max(0, Math.min(H, y))] : [x, y];
      },
      lastFrame: () => last,
      setHand(hand) { canvas.style.cursor = hand ? 'pointer' : ''; },
      // The imports of engine/backend/web/dustvale_web.js:
      // Painted on the display's next frame, in a task of its own: a turn of the game
      // and the painting of its frame never make one long task together.
      draw(steps) { last = steps; repaint(); },
      measureText: (t, lang, size, bold, maxWidth) => texts.measure(t, lang, size, bold, maxWidth),
      pictureOpaque: (file) => pictures.opaque(file),
      // done(status, tooLarge, bytes, error): status 0 when no HTTP answer came.
      fetch(method, url, headers, body, timeoutMs, maxBytes, done) {
        const abort = new AbortController();
        const timer = setTimeout(() => abort.abort(), timeoutMs > 0 ? timeoutMs : 30000);
        const h = new Headers();
        for (const line of headers) {
          const at = line.indexOf(':');
          if (at > 0) h.append(line.slice(0, at).trim(), line.slice(at + 1).trim());
        }
        const finish = (...answer) => { clearTimeout(timer); done(...answer); };
        // No redirect is followed: it could lead anywhere, as on the desktop.
        fetch(url, { method, headers: h, body: method === 'POST' ? body : undefined,
                     signal: abort.signal, cache: 'no-store', credentials: 'omit', redirect: 'manual' })
          .then(async (res) => {
            if (res.type === 'opaqueredirect') {
              finish(0, false, null, 'the server answered with a redirect, which is not followed');
              return;
            }
            const declared = Number(res.headers.get('Content-Length') || 0);
            if (declared > maxBytes) {
              abort.abort();
              finish(res.status, true, null, '');
              return;
            }
            const reader = res.body.getReader();
            const parts = [];
            let n = 0;
            for (;;) {
              const { done: end, value } = await reader.read();
              if (end) break;
              n += value.length;
              if (n > maxBytes) {
                abort.abort();
                finish(res.status, true, null, '');
                return;
              }
              parts.push(value);
            }
            const data = new Uint8Array(n);
            let at = 0;
            for (const p of parts) { data.set(p, at); at += p.length; }
            finish(res.status, false, data, '');
          })
          .catch((e) => {
            finish(0, false, null, abort.signal.aborted ? 'Timeout was reached' : String(e.message || e));
          });
      },
      playSound: (file) => audio.play(file),
      speak(text, lang) {
        if (!window.speechSynthesis) return;
        speechSynthesis.cancel();
        const u = new SpeechSynthesisUtterance(text);
        u.lang = VOICES[lang] || TextSetter.locale(lang);
        speechSynthesis.speak(u);
      },
      handOff(kind, address, text) {
        if (kind === 'open' || kind === 'rate' || kind === 'product') {
          window.open(address, '_blank', 'noopener');
        } else if (kind === 'mail') {
          location.href = `mailto:?subject=${encodeURIComponent(address)}&body=${encodeURIComponent(text)}`;
        } else if (kind === 'sms') {
          // A phone's messages app; elsewhere the share sheet, or the clipboard.
          if (PHONE.test(navigator.userAgent)) location.href = `sms:?&body=${encodeURIComponent(text)}`;
          else if (navigator.share) navigator.share({ text }).catch(() => {});
          else if (navigator.clipboard) {
            navigator.clipboard.writeText(text).then(
              () => alert('The message is on the clipboard: paste it into a message.'),
              () => alert(text));
          } else alert(text);
        }
      },
      hasSms: () => true,  // every browser can pass a message on, one way or another
      wake,
    };
  }

  const KEYS = { ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right',
                 Enter: 'Return', ' ': 'Space', Escape: 'Escape', i: 'I', I: 'I', h: 'H', H: 'H',
                 c: 'C', C: 'C', F2: 'F2' };

  function frameLoop(Module, h) {
    let rafOwed = false, timer = null, redraw = false;
    const turn = () => {
      rafOwed = false;
      stats.turns++;
      if (timer) { clearTimeout(timer); timer = null; }
      const wait = Module._dv_frame(performance.now(), redraw ? 1 : 0);
      redraw = false;
      stats.idle = wait < 0;
      if (wait < 0) return;  // idle until the player acts or an answer arrives
      // Animations turn with the display's frames; a timer's moment is met by the
      // timer itself (a millisecond late, never early, so it is due when it runs).
      if (wait <= 16) wake();
      else timer = setTimeout(turn, wait + 1);
    };
    const wake = () => {
      if (rafOwed) return;
      rafOwed = true;
      requestAnimationFrame(turn);
    };
    return { wake, invalidate: () => { redraw = true; wake(); } };
  }

  function wireInput(Module, canvas, h, loop) {
    let down = null;
    const send = (phase, e) => {
      const [x, y] = h.toVirtual(e.clientX, e.clientY);
      Module._dv_touch(phase, x, y);
      loop.wake();
    };
    canvas.addEventListener('pointerdown', (e) => {
      if (down !== null || (e.pointerType === 'mouse' && e.button !== 0)) return;
      h.audio.unlock();
      down = e.pointerId;
      canvas.setPointerCapture(e.pointerId);
      send(0, e);
      e.preventDefault();
    });
    // The mouse (or a hovering pen) names the spot under it; touches never hover.
    const hover = (e) => {
      if (e.pointerType === 'touch') return;
      const [x, y] = h.toVirtual(e.clientX, e.clientY, false);
      Module._dv_pointer(1, x, y);
      loop.wake();
    };
    const unhover = () => { Module._dv_pointer(0, 0, 0); loop.wake(); };
    canvas.addEventListener('pointermove', (e) => {
      if (e.pointerId === down) send(1, e);
      hover(e);
    });
    canvas.addEventListener('pointerleave', (e) => { if (e.pointerType !== 'touch') unhover(); });
    canvas.addEventListener('pointerdown', (e) => { if (e.pointerType === 'touch') unhover(); });
    canvas.addEventListener('pointerup', (e) => {
      if (e.pointerId !== down) return;
      down = null;
      send(2, e);
    });
    canvas.addEventListener('pointercancel', (e) => {
      if (e.pointerId !== down) return;
      down = null;
      send(3, e);
    });
    // Held Tab outlines every spot (C, the caption mode, is one of the game's keys).
    const outlines = (held) => { Module._dv_outlines(held ? 1 : 0); loop.wake(); };
    window.addEventListener('keyup', (e) => { if (e.key === 'Tab') outlines(false); });
    window.addEventListener('blur', () => outlines(false));
    window.addEventListener('keydown', (e) => {
      h.audio.unlock();
      const plain = !e.ctrlKey && !e.metaKey && !e.altKey;
      if (e.key === 'Tab' && plain) {
        e.preventDefault();
        if (!e.repeat) outlines(true);
        return;
      }
      if (e.key === 'F11') {
        e.preventDefault();
        if (document.fullscreenElement) document.exitFullscreen();
        else document.documentElement.requestFullscreen().catch(() => {});
        return;
      }
      const name = KEYS[e.key];
      if (!name || !plain || (e.repeat && name === 'C')) return;
      if (Module.ccall('dv_key', 'number', ['string'], [name])) {
        e.preventDefault();
        loop.wake();
      }
    });
    // Controllers: the pad walks the focus ring, A taps, B goes back.
    const PAD = [[12, 'Up'], [13, 'Down'], [14, 'Left'], [15, 'Right'], [0, 'Return'], [1, 'Escape']];
    let padTimer = null;
    const pressed = new Set();
    const pollPads = () => {
      for (const pad of navigator.getGamepads ? navigator.getGamepads() : []) {
        if (!pad) continue;
        for (const [button, name] of PAD) {
          const id = pad.index + ':' + button;
          const on = pad.buttons[button] && pad.buttons[button].pressed;
          if (on && !pressed.has(id)) {
            pressed.add(id);
            Module.ccall('dv_key', 'number', ['string'], [name]);
            loop.wake();
          } else if (!on) pressed.delete(id);
        }
      }
    };
    window.addEventListener('gamepadconnected', () => {
      if (!padTimer) padTimer = setInterval(pollPads, 50);
    });
    window.addEventListener('resize', () => { h.layoutCanvas(); loop.invalidate(); });
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'visible') {
        Module.ccall('dv_system_event', null, ['string'], ['applicationResume']);
        loop.invalidate();
      }
    });
  }

  // Fonts the canvas uses must be ready before the first text is measured.
  async function loadFonts() {
    if (!document.fonts) return;
    const families = ['Noto Sans', 'Noto Sans Arabic', 'Noto Sans Thai', 'Noto Sans CJK JP',
                      'Noto Sans Devanagari', 'Noto Sans Bengali', 'Noto Sans Gurmukhi'];
    await Promise.all(families.flatMap((f) => [document.fonts.load(`20px "${f}"`),
                                               document.fonts.load(`bold 20px "${f}"`)]))
      .catch(() => {});
  }

  async function runScript(Module, h, text, o = {}) {
    const json = Module.ccall('dv_run_script', 'string',
                              ['string', 'string', 'number', 'number', 'number'],
                              [text, o.lang || '', o.seed ?? 1, o.now ?? -1, o.demo ? 1 : 0]);
    const result = JSON.parse(json);
    const canvas = new OffscreenCanvas(W, H);
    const g = canvas.getContext('2d', { alpha: false });
    const shots = [];
    for (const shot of result.shots) {
      await h.pictures.settle([...new Set(shot.frame.filter((s) => s.k === 'i').map((s) => s.f))]);
      h.painter.paint(g, shot.frame);
      const blob = await canvas.convertToBlob({ type: 'image/png' });
      const png = await new Promise((resolve) => {
        const r = new FileReader();
        r.onload = () => resolve(r.result);
        r.readAsDataURL(blob);
      });
      shots.push({ file: shot.file, png });
    }
    return { status: result.status, out: result.out, error: result.error, shots };
  }

  // The page's texts in the game's language, from the tables the bundle brought.
  function pageTexts(Module, tag) {
    const language = Module.ccall('dv_language', 'string', ['string'], [tag]);
    const texts = new PageTexts(language, (code) => {
      try { return Module.FS.readFile(`/res/messages/${code}.txt`, { encoding: 'utf8' }); } catch (e) { return null; }
    });
    texts.apply(document);
    return texts;
  }

  // The offline copy is made once the game shows, from what the page fetched (the
  // browser's cache holds the versioned files), so nothing is sent twice.
  function offlineCopy() {
    if (!('serviceWorker' in navigator) || params.has('nosw')) return;
    const warm = () => navigator.serviceWorker.ready
      .then((reg) => reg.active && reg.active.postMessage({ warm: true }));
    // A new build's worker taking over starts its copy from its own empty cache.
    navigator.serviceWorker.addEventListener('controllerchange', () => warm().catch(() => {}));
    navigator.serviceWorker.register('service-worker.js').then(warm)
      .catch((e) => console.warn('offline: ', e));
  }

  async function main() {
    const scripted = params.has('script') || params.get('files') === '1';
    // Asked at once, answered once the page can say why in the game's language.
    const gameLock = scripted ? Promise.resolve(true) : holdTheGameLock();
    // The first paint comes before any large download, so it waits for nothing.
    await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
    const listing = await (await fetch('resources.json', { cache: 'no-cache' })).json();
    const bundleSize = listing.files.reduce((n, f) => n + f.size, 0);
    let wasmDone = 0, bundleDone = 0;
    const wasmSize = listing.programBytes || 2.5e6;
    const update = () => progress((Math.min(wasmDone, wasmSize) + bundleDone) / (wasmSize + bundleSize));
    const [bundle] = await Promise.all([
      fetchBytes(listing.bundle, (n) => { bundleDone = n; update(); }),
      loadFonts(),
    ]);
    let loop = null;
    const canvas = $('game');
    const Module = await createDustvale({
      locateFile: (f) => listing.program[f] || f,
      instantiateWasm(imports, done) {
        fetchBytes(listing.program['dustvale.wasm'], (n) => { wasmDone = n; update(); })
          .then((bytes) => WebAssembly.instantiate(bytes, imports))
          .then((r) => done(r.instance));
        return {};
      },
      print: (t) => console.log(t),
      printErr: (t) => console.log(t),
    });
    performance.mark('dv-program');
    const h = host(Module, canvas, listing, () => loop && loop.wake());
    Module.dustvaleHost = h;
    writeResources(Module.FS, listing, bundle);
    performance.mark('dv-resources');
    const tag = params.get('lang') || navigator.language.replace('-', '_');
    const texts = pageTexts(Module, tag);
    dustvale.texts = texts;
    h.texts.prepare(texts.language);
    if (!(await gameLock)) {
      showMessage(texts.get('alreadyOpen'));
      return;
    }
    const files = storage(Module);
    // Without the browser's storage (a private window may refuse it) the game still
    // plays, as on a desktop whose documents folder cannot be written; nothing is kept,
    // and the player is told so once.
    await files.mount().catch((e) => {
      console.warn(`files: the browser's storage cannot be used (${e.message || e}); nothing will be saved`);
      dustvale.unsaved = true;
    });
    dustvale.files = files;
    dustvale.module = Module;
    dustvale.runScript = (text, o) => runScript(Module, h, text, o);
    dustvale.describe = () => Module.ccall('dv_describe', 'string', [], []);
    dustvale.audioState = () => h.audio.state();
    dustvale.pictures = h.pictures;
    dustvale.listing = listing;
    dustvale.lastFrame = () => h.lastFrame();

    if (params.get('files') === '1') {
      $('loading').hidden = true;
      showMessage('The game is not started: the player\'s files are open under /save.');
      return;
    }
    if (scripted) {
      $('loading').hidden = true;
      document.body.classList.add('playing');  // the lines take the screen
      const text = await (await fetch(params.get('script'))).text();
      const r = await dustvale.runScript(text, {
        lang: params.get('lang') || '', seed: Number(params.get('seed') ?? 1),
        now: params.has('now') ? Number(params.get('now')) : -1, demo: params.get('demo') === '1' });
      const pre = $('script-out');
      pre.textContent = r.out + (r.error ? r.error + '\n' : '');
      pre.hidden = false;
      dustvale.scriptResult = r;
      return;
    }

    h.layoutCanvas();
    loop = frameLoop(Module, h);
    dustvale.loop = loop;
    const why = Module.ccall('dv_start', 'string',
                             ['string', 'number', 'number', 'number', 'number'], [
      tag, params.has('seed') ? Number(params.get('seed')) : -1,
      params.has('now') ? Number(params.get('now')) : -1,
      params.get('demo') === '1' ? 1 : 0, params.get('offline') === '1' ? 1 : 0]);
    if (why) { showMessage(texts.get('cannotStart') + '\n' + why); return; }
    // The game starts on a task of its own after the session's: two shorter tasks
    // keep the page answering while it starts.
    await new Promise((r) => setTimeout(r, 0));
    Module.ccall('dv_begin', null, [], []);
    performance.mark('dv-started');
    if (dustvale.unsaved) showNotice(texts.get('unsaved'));
    wireInput(Module, canvas, h, loop);
    window.addEventListener('pagehide', () => files.flush());
    loop.wake();
    // Once playing, the rest of the game is fetched in the background for offline play.
    if (stats.firstFrameMs !== null) offlineCopy();
    else dustvale.onFirstFrame = offlineCopy;
  }

  dustvale.ready = main().catch((e) => {
    console.error(e);
    const texts = dustvale.texts;
    showMessage((texts ? texts.get('cannotStart') : 'Dustvale cannot start.') + '\n' + e.message);
  });
})();
