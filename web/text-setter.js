// Texts set by the browser: its shaping, bidirectional ordering and font fallback,
// with the game's rules for wrapping (at word boundaries from Intl.Segmenter, so Thai
// breaks between words; a word wider than the line is cut), for shrinking a wrapped
// text until it fits its box (preferring sizes that cut no word while one of at least
// 60% of the asked size allows) and a one-line text until it fits its width.
'use strict';

const FACES = {
  en: ['Noto Sans', 'en'], zhs: ['Noto Sans CJK SC', 'zh-Hans'], ja: ['Noto Sans CJK JP', 'ja'],
  hi: ['Noto Sans Devanagari', 'hi'], ko: ['Noto Sans CJK KR', 'ko'], ido: ['Noto Sans', 'id'],
  ar: ['Noto Sans Arabic', 'ar'], bn: ['Noto Sans Bengali', 'bn'], pa: ['Noto Sans Gurmukhi', 'pa'],
  vi: ['Noto Sans', 'vi'], zht: ['Noto Sans CJK TC', 'zh-Hant'], th: ['Noto Sans Thai', 'th'],
  tl: ['Noto Sans', 'fil'], ru: ['Noto Sans', 'ru'], pt: ['Noto Sans', 'pt'],
};
const RIGHT_TO_LEFT = new Set(['ar']);
const NO_SPACES = new Set(['th', 'ja', 'zhs', 'zht']);
const SMALLEST_SIZE = 6;

class TextSetter {
  constructor() {
    this.ctx = new OffscreenCanvas(8, 8).getContext('2d');
    this.metrics = new Map();  // font -> {ascent, descent}
    this.fits = new Map();
    this.segmenters = new Map();
  }

  static face(language) { return FACES[language] || FACES.en; }
  static rightToLeft(language) { return RIGHT_TO_LEFT.has(language); }
  static locale(language) { return TextSetter.face(language)[1]; }

  // The CSS font of a language's face; the browser falls back per character.
  font(language, size, bold) {
    const family = TextSetter.face(language)[0];
    return `${bold ? 'bold ' : ''}${size}px "${family}", "Noto Sans", "Noto Sans CJK JP", sans-serif`;
  }

  lineMetrics(font) {
    let m = this.metrics.get(font);
    if (!m) {
      this.ctx.font = font;
      const t = this.ctx.measureText('Hg');
      const ascent = Math.ceil(t.fontBoundingBoxAscent);
      const descent = Math.ceil(t.fontBoundingBoxDescent);
      m = { ascent, descent, height: ascent + descent };
      this.metrics.set(font, m);
    }
    return m;
  }

  width(font, text, rtl) {
    this.ctx.font = font;
    this.ctx.direction = rtl ? 'rtl' : 'ltr';
    return this.ctx.measureText(text).width;
  }

  // Readies the language's line breaking and face before the first frame needs them
  // (the first segmenter of a page costs some milliseconds), while the page waits for
  // the network anyway.
  prepare(language) {
    this.pieces('Dustvale', language);
    this.ctx.font = `20px "${TextSetter.face(language)[0]}"`;
    this.ctx.measureText('Dustvale');
  }

  // Pieces between the places a line may break: after white space, and between the
  // words of scripts written without spaces (Thai, Japanese, Chinese). Punctuation
  // stays with the word before it.
  pieces(text, language) {
    const locale = TextSetter.locale(language);
    let seg = this.segmenters.get(locale);
    if (!seg) {
      seg = new Intl.Segmenter(locale, { granularity: 'word' });
      this.segmenters.set(locale, seg);
    }
    const unspaced = NO_SPACES.has(language);
    const out = [];
    for (const s of seg.segment(text)) {
      const last = out.length > 0 ? out[out.length - 1] : null;
      const breakable = last !== null && s.isWordLike && (unspaced || /\s$/.test(last));
      if (last === null || breakable || (/\s$/.test(last) && !/^\s+$/.test(s.segment))) {
        out.push(s.segment);
      } else {
        out[out.length - 1] += s.segment;
      }
    }
    return out;
  }

  graphemes(text, language) {
    const seg = new Intl.Segmenter(TextSetter.locale(language), { granularity: 'grapheme' });
    return Array.from(seg.segment(text), (s) => s.segment);
  }

  // Lines of the text at the size; wrapWidth 0 breaks at "\n" only.
  layout(text, language, size, bold, wrapWidth) {
    const font = this.font(language, size, bold);
    const rtl = TextSetter.rightToLeft(language);
    const lines = [];
    let brokeWords = false;
    for (const paragraph of text.split('\n')) {
      if (wrapWidth <= 0) { lines.push(paragraph); continue; }
      let line = '';
      for (const piece of this.pieces(paragraph, language)) {
        if (line === '') line = piece;
        else if (this.width(font, (line + piece).trimEnd(), rtl) <= wrapWidth) line += piece;
        else {
          lines.push(line.trimEnd());
          line = piece;
        }
        if (this.width(font, line.trimEnd(), rtl) <= wrapWidth) continue;
        // A single word wider than the line is cut where it must be.
        brokeWords = true;
        let part = '';
        for (const g of this.graphemes(line, language)) {
          if (part !== '' && this.width(font, (part + g).trimEnd(), rtl) > wrapWidth) {
            lines.push(part.trimEnd());
            part = '';
          }
          part += g;
        }
        line = part;
      }
      lines.push(line.trimEnd());
    }
    const m = this.lineMetrics(font);
    const widths = lines.map((l) => this.width(font, l, rtl));
    const width = Math.ceil(Math.max(0, ...widths));
    const height = m.height + m.height * (lines.length - 1);
    return { font, rtl, lines, widths, width, height, brokeWords, metrics: m };
  }

  // The largest whole size up to `size` at which the wrapped text is no taller than
  // the box (see the rule above).
  fitBox(text, language, size, bold, boxWidth, boxHeight) {
    const key = `b|${language}|${size}|${bold}|${boxWidth}|${boxHeight}|${text}`;
    if (this.fits.has(key)) return this.fits.get(key);
    const asked = Math.max(SMALLEST_SIZE, Math.round(size));
    const fits = (s, mayCut) => {
      const l = this.layout(text, language, s, bold, boxWidth);
      return l.height <= boxHeight && (mayCut || !l.brokeWords);
    };
    let found = SMALLEST_SIZE;
    const uncut = Math.ceil(asked * 0.6);
    let s = asked;
    for (; s >= uncut; --s) if (fits(s, false)) break;
    if (s >= uncut) found = s;
    else {
      for (s = asked; s > SMALLEST_SIZE; --s) if (fits(s, true)) break;
      found = s;
    }
    this.remember(key, found);
    return found;
  }

  // The largest whole size up to `size` at which every line is at most maxWidth wide.
  fitWidth(text, language, size, bold, maxWidth) {
    const key = `w|${language}|${size}|${bold}|${maxWidth}|${text}`;
    if (this.fits.has(key)) return this.fits.get(key);
    let s = Math.max(1, Math.round(size));
    while (s > SMALLEST_SIZE && this.layout(text, language, s, bold, 0).width > maxWidth) --s;
    this.remember(key, s);
    return s;
  }

  remember(key, value) {
    if (this.fits.size >= 4096) this.fits.clear();
    this.fits.set(key, value);
  }

  // The size a text step is drawn at.
  drawnSize(step) {
    const bold = !!step.b;
    if (step.wr && step.w > 0 && step.h > 0) {
      return this.fitBox(step.s, step.l, step.z, bold, Math.round(step.w), Math.round(step.h));
    }
    if (!step.wr && step.mw > 0) return this.fitWidth(step.s, step.l, step.z, bold, Math.floor(step.mw));
    return Math.max(1, Math.round(step.z));
  }

  measure(text, language, size, bold, maxWidth) {
    const step = { s: text, l: language, z: size, b: bold, mw: maxWidth };
    const l = this.layout(text, language, this.drawnSize(step), bold, 0);
    return { width: l.width, height: l.height };
  }
}

if (typeof module !== 'undefined') module.exports = { TextSetter };
