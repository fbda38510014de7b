// The page's own texts (the turn-your-phone line, the second tab's and the failed
// start's messages, the notice that nothing is saved) come from the game's message
// tables, in the language the game speaks, so the page around the game never
// answers in another language than the game.
'use strict';

const PAGE_TEXT_IDS = { title: 241, loading: 1, turn: 1300, alreadyOpen: 1301,
                        cannotStart: 1302, unsaved: 1303 };

class PageTexts {
  // The messages of a table's text (the game's format: "<id><TAB><text>" lines, "#"
  // comments, "\n" and "\\" escapes) whose ids are among `ids`.
  static parse(content, ids) {
    const wanted = new Set(Object.values(ids).map(String));
    const found = new Map();
    for (const raw of content.split('\n')) {
      const line = raw.replace(/\r$/, '');
      const tab = line.indexOf('\t');
      if (line.startsWith('#') || tab <= 0) continue;
      const id = line.slice(0, tab);
      if (!wanted.has(id)) continue;
      found.set(Number(id), line.slice(tab + 1).replace(/\\(n|\\)/g, (_, c) => (c === 'n' ? '\n' : '\\')));
    }
    return found;
  }

  // `readTable(code)` gives a table's text, or null where there is none.
  constructor(language, readTable) {
    this.language = language;
    const own = readTable(language);
    this.texts = PageTexts.parse(own || '', PAGE_TEXT_IDS);
    // A table without a page text falls back to English, as a build without the
    // line would otherwise show nothing at all.
    if (language !== 'en' && this.texts.size < Object.keys(PAGE_TEXT_IDS).length) {
      const english = PageTexts.parse(readTable('en') || '', PAGE_TEXT_IDS);
      for (const [id, text] of english) if (!this.texts.has(id)) this.texts.set(id, text);
    }
  }

  get(name) { return this.texts.get(PAGE_TEXT_IDS[name]) || ''; }

  // The document speaks the game's language: lang, direction and the fixed texts.
  apply(doc) {
    const root = doc.documentElement;
    root.lang = TextSetter.locale(this.language);
    root.dir = TextSetter.rightToLeft(this.language) ? 'rtl' : 'ltr';
    const set = (id, name) => {
      const el = doc.getElementById(id);
      const text = this.get(name);
      if (el && text) el.textContent = text;
    };
    set('turn', 'turn');
    set('title', 'title');
    const progress = doc.getElementById('progress');
    if (progress && this.get('loading')) progress.setAttribute('aria-label', this.get('loading'));
  }
}

if (typeof module !== 'undefined') module.exports = { PageTexts, PAGE_TEXT_IDS };
