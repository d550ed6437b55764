#!/usr/bin/env node
// Makes engine/data/mandarin.lex, the engine's Mandarin word lexicon, from the
// npm package @pinyin-pro/data at exactly the pinned version, merged with the
// project's own corrections (engine/data/mandarin-overrides.tsv).
//
//   scripts/make-mandarin-lexicon.js [PACKAGE.tgz]
//
// Without an argument the tarball is fetched with `npm pack`; its checksum must
// match the pinned one, so the same input always gives the same file.
//
// The output is UTF-8 text, one entry a line, sorted by the bytes of the key:
//   #...                       comment lines at the top
//   WORD<TAB>PINYIN<TAB>WEIGHT  pinyin syllables with tone digits 1-5, one per
//                               character; weight = frequency * 1e12, at least 1
//   %traditional               then the section of traditional forms:
//   TRAD<TAB>SIMPLIFIED         one character each
'use strict';

const {execFileSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const kPackage = '@pinyin-pro/data';
const kVersion = '1.3.1';
const kSha1 = '0446c8e778d7630c90f10912297cc40e6f5d0093';
const root = path.resolve(__dirname, '..');
const outFile = path.join(root, 'engine/data/mandarin.lex');
const overridesFile = path.join(root, 'engine/data/mandarin-overrides.tsv');

function fail(message) {
  process.stderr.write(`make-mandarin-lexicon: ${message}\n`);
  process.exit(1);
}

function unpack() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'mandarin-lexicon-'));
  let tarball = process.argv[2];
  if (!tarball) {
    execFileSync('npm', ['pack', `${kPackage}@${kVersion}`, '--silent'], {cwd: work, stdio: ['ignore', 'ignore', 'inherit']});
    tarball = path.join(work, fs.readdirSync(work).find((f) => f.endsWith('.tgz')));
  }
  const sha1 = require('crypto').createHash('sha1').update(fs.readFileSync(tarball)).digest('hex');
  if (sha1 !== kSha1)
    fail(`${tarball}: sha1 ${sha1}, expected ${kSha1} (${kPackage}@${kVersion})`);
  execFileSync('tar', ['-xzf', tarball, '-C', work]);
  const read = (name) => JSON.parse(fs.readFileSync(path.join(work, 'package/json', name), 'utf8'));
  const data = {modern: read('modern.json'), complete: read('complete.json'), traditional: read('traditional.json')};
  fs.rmSync(work, {recursive: true, force: true});
  return data;
}

// Tone-marked vowels and the plain letter and tone each stands for.
const kMarks = new Map();
for (const [plain, marked] of [['a', 'āáǎà'], ['e', 'ēéěè'], ['i', 'īíǐì'], ['o', 'ōóǒò'], ['u', 'ūúǔù'],
  ['ü', 'ǖǘǚǜ'], ['m', '\u0000ḿ\u0000\u0000'], ['n', '\u0000ńňǹ']]) {
  [...marked].forEach((c, i) => { if (c !== '\u0000') kMarks.set(c, [plain, i + 1]); });
}

// "lüè" -> "lüe4"; an unmarked syllable is neutral, tone 5.
function syllableWithDigit(marked) {
  let tone = 5;
  let plain = '';
  for (const c of marked.normalize('NFC')) {
    const mark = kMarks.get(c);
    if (mark) {
      if (tone !== 5)
        fail(`two tone marks in "${marked}"`);
      plain += mark[0];
      tone = mark[1];
    } else if (/^[a-zü]$/.test(c)) {
      plain += c;
    } else {
      fail(`unexpected "${c}" in "${marked}"`);
    }
  }
  return plain + tone;
}

const kSyllable = /^[a-zü]+[1-5]$/;

function readOverrides() {
  const entries = [];
  fs.readFileSync(overridesFile, 'utf8').split('\n').forEach((line, index) => {
    if (line === '' || line.startsWith('#'))
      return;
    const [word, pinyin, weight, reason] = line.split('\t');
    const syllables = (pinyin || '').split(' ');
    if (!word || !reason || [...word].length !== syllables.length || !syllables.every((s) => kSyllable.test(s))
        || !/^(-|[0-9]+)$/.test(weight || ''))
      fail(`${overridesFile}:${index + 1}: expected WORD, PINYIN (one syllable a character), WEIGHT or -, REASON`);
    entries.push({word, pinyin, weight: weight === '-' ? null : Number(weight)});
  });
  return entries;
}

function main() {
  const {modern, complete, traditional} = unpack();
  const lexicon = new Map();
  const add = (word, [reading, frequency]) => {
    const syllables = reading.trim().split(/ +/).map(syllableWithDigit);
    if (syllables.length !== [...word].length)
      fail(`${word}: ${syllables.length} syllables for ${[...word].length} characters`);
    lexicon.set(word, {pinyin: syllables.join(' '), weight: Math.max(1, Math.round(frequency * 1e12))});
  };
  for (const [word, value] of Object.entries(modern))
    add(word, value);
  // Characters the modern list lacks (北, 吃 ...) keep the complete list's reading.
  for (const [word, value] of Object.entries(complete)) {
    if ([...word].length === 1 && !lexicon.has(word))
      add(word, value);
  }
  for (const {word, pinyin, weight} of readOverrides()) {
    const old = lexicon.get(word);
    lexicon.set(word, {pinyin, weight: weight ?? (old ? old.weight : 1)});
  }
  const byBytes = (a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b));
  const lines = [
    `#langque mandarin lexicon 1`,
    `#from ${kPackage} ${kVersion} (json/modern.json, single characters of json/complete.json, json/traditional.json),`,
    `#ISC licence: mandarin-lexicon.LICENSE; merged with mandarin-overrides.tsv by scripts/make-mandarin-lexicon.js`,
  ];
  for (const word of [...lexicon.keys()].sort(byBytes))
    lines.push(`${word}\t${lexicon.get(word).pinyin}\t${lexicon.get(word).weight}`);
  lines.push('%traditional');
  for (const trad of Object.keys(traditional).sort(byBytes)) {
    if ([...trad].length === 1 && [...traditional[trad]].length === 1)
      lines.push(`${trad}\t${traditional[trad]}`);
  }
  fs.writeFileSync(outFile, lines.join('\n') + '\n');
  process.stdout.write(`${outFile}: ${lexicon.size} words, ${Object.keys(traditional).length} traditional forms\n`);
}

main();
