// Pinyin helper of the content builder: reads {"texts": [...], "chars": [...], "words": [...]}
// as JSON on standard input and writes {"texts": [[reading per character]], "chars": {char:
// reading}, "words": [[reading per character]]}.
// Texts are read with pinyin-pro's context-aware mode (the reading a character has in its
// word); single characters get their most common reading. Tone marks, "ü" kept.
'use strict';
const path = require('path');
const dir = process.env.KVR_NPM_DIR || path.join(__dirname, '..', '..', 'build', 'npmcache');
const { pinyin } = require(path.join(dir, 'node_modules', 'pinyin-pro'));

let input = '';
process.stdin.setEncoding('utf8');
process.stdin.on('data', (d) => { input += d; });
process.stdin.on('end', () => {
  const req = JSON.parse(input);
  const out = { texts: [], chars: {}, words: [] };
  for (const t of req.texts || []) {
    const chars = Array.from(t);
    const py = pinyin(t, { type: 'array', toneType: 'symbol', nonZh: 'spaced' });
    // one reading per character; characters that are not Chinese get ""
    out.texts.push(chars.map((c, i) => (/\p{Script=Han}/u.test(c) ? (py[i] || '') : '')));
  }
  // words of a word list: each read as one word
  for (const w of req.words || []) {
    out.words.push(pinyin(w, { type: 'array', toneType: 'symbol', toneSandhi: false }));
  }
  for (const c of req.chars || []) {
    out.chars[c] = pinyin(c, { toneType: 'symbol' });
  }
  process.stdout.write(JSON.stringify(out));
});
