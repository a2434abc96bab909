// The reader of tests/editing/line_cases.txt for the page's tests: each case's keys as the
// page's terminal (xterm.js) sends them, and the line and cursor they leave. The C++ reader is
// tests/editing/line_cases.hpp; this one reads the same table.
'use strict';

const fs = require('fs');
const path = require('path');

const KEYS = {
  Left: '\x1b[D', Right: '\x1b[C', Home: '\x1b[H', End: '\x1b[F', 'SS3-Home': '\x1bOH',
  'SS3-End': '\x1bOF', 'Home~': '\x1b[1~', 'End~': '\x1b[4~', Up: '\x1b[A', Down: '\x1b[B',
  Backspace: '\x7f', Delete: '\x1b[3~', Enter: '\r', Esc: '\x1b', 'C-Left': '\x1b[1;5D',
  'C-Right': '\x1b[1;5C', 'A-Left': '\x1b[1;3D', 'A-Right': '\x1b[1;3C', 'A-b': '\x1bb',
  'A-f': '\x1bf', 'A-d': '\x1bd', 'A-Backspace': '\x1b\x7f', 'Paste-begin': '\x1b[200~',
  'Paste-end': '\x1b[201~',
};

function keyBytes(name) {
  if (KEYS[name] !== undefined) {
    return KEYS[name];
  }
  const control = /^C-([a-z])$/.exec(name);
  return control ? String.fromCharCode(control[1].charCodeAt(0) - 96) : null;
}

// The words of a field: names, or quoted text with its escapes undone (a bar that is text as
// \x01, told apart from the cursor's).
function wordsOf(text) {
  const words = [];
  const pattern = /"((?:[^"\\]|\\.)*)"|(\S+)/g;
  for (let found = pattern.exec(text); found; found = pattern.exec(text)) {
    if (found[2] !== undefined) {
      words.push({ text: found[2], quoted: false });
      continue;
    }
    const unescaped = found[1].replace(/\\(u\{([0-9A-Fa-f]+)\}|.)/g, (all, escaped, code) => {
      if (code) {
        return String.fromCodePoint(parseInt(code, 16));
      }
      return { t: '\t', n: '\n', '|': '\x01' }[escaped] ?? escaped;
    });
    words.push({ text: unescaped, quoted: true });
  }
  return words;
}

function unmark(text) {
  const characters = [...text];
  const bar = characters.indexOf('|');
  const line = bar < 0 ? characters : characters.filter((_, at) => at !== bar);
  return { text: line.join('').replace(/\x01/g, '|'), cursor: bar < 0 ? line.length : bar };
}

function readCases(file = path.join(__dirname, '..', '..', 'tests', 'editing', 'line_cases.txt')) {
  const cases = [];
  let step = {};
  fs.readFileSync(file, 'utf8').split('\n').forEach((line, index) => {
    if (line === '' || line.startsWith('#')) {
      return;
    }
    const space = line.indexOf(' ');
    const field = space < 0 ? line : line.slice(0, space);
    const words = wordsOf(space < 0 ? '' : line.slice(space));
    const current = cases[cases.length - 1];
    const fail = (why) => {
      throw new Error(`line_cases.txt:${index + 1}: ${why}`);
    };
    if (field === 'case') {
      cases.push({ name: line.slice(space + 1), answers: [], skipped: [], steps: [] });
      step = {};
    } else if (field === 'answers') {
      current.answers = words.map((word) => unmark(word.text).text).reverse(); // oldest first
    } else if (field === 'skip') {
      current.skipped.push(...words.map((word) => word.text));
    } else if (field === 'line') {
      step.line = unmark(words[0].text);
    } else if (field === 'next') {
      step.next = true;
    } else if (field === 'width') {
      step.width = Number(words[0].text);
    } else if (field === 'keys') {
      step.keys = words.map((word) => {
        if (word.quoted) {
          return unmark(word.text).text;
        }
        return keyBytes(word.text) ?? fail(`no key is named ${word.text}`);
      }).join('');
    } else if (field === 'then') {
      step.then = unmark(words[0].text);
      step.ending = words.some((word) => word.text === 'done') ? 'done'
        : words.some((word) => word.text === 'end') ? 'end' : 'editing';
      step.sourceLine = index + 1;
      current.steps.push(step);
      step = {};
    } else {
      fail(`not a field of a case: ${line}`);
    }
  });
  return cases;
}

// The questions whose lines the cases edit, in the order the dialogue asks them.
const QUESTIONS = ['enter local time in hours,mins', 'enter time zone in hours', 'enter year'];

// The cases that the page's terminal takes.
const pageCases = () => readCases().filter((sample) => !sample.skipped.includes('page'));

// A step's keys, the line set again first where it has one (Ctrl-U, the text, Left to its cursor).
function stepKeys(step) {
  const keys = step.keys ?? '';
  if (!step.line) {
    return keys;
  }
  const back = [...step.line.text].length - step.line.cursor;
  return `\x15${step.line.text}${'\x1b[D'.repeat(back)}${keys}`;
}

// In the page: the first question's earlier answers, for the page to load.
function storeAnswers(answers) {
  window.localStorage.setItem('varnosk.answers',
    JSON.stringify({ 'enter local time in hours,mins': answers }));
}

// In the page: the keys, as the terminal hands over what is typed.
function typeKeys(bytes) {
  window.varnoskPage.terminal.input(bytes, true);
}

// In the page: whether the line below the question shows the text, and the cursor stands at
// its place (done: the cursor has gone below the line, which was read).
function lineShown(prompt, text, cursor, ending) {
  const buffer = window.varnoskPage.terminal.buffer.active;
  let row = -1;
  for (let y = 0; y < buffer.length && row < 0; y += 1) {
    row = buffer.getLine(y).translateToString(true) === prompt ? y + 1 : -1;
  }
  if (row < 0) {
    return false;
  }
  const characters = [...text];
  const caret = (c) => `^${c === '\x7f' ? '?' : String.fromCharCode(c.charCodeAt(0) + 64)}`;
  const shown = (c) => {
    if (c === '\t') {
      return ' ';
    }
    if (/[\x80-\x9f]/.test(c)) { // a C1 control as M- and its seven-bit partner's caret form
      return `M-${caret(String.fromCharCode(c.charCodeAt(0) - 0x80))}`;
    }
    return /[\x00-\x1f\x7f]/.test(c) ? caret(c) : c;
  };
  let line = buffer.getLine(row).translateToString(true);
  for (let y = row + 1; y < buffer.length && buffer.getLine(y).isWrapped; y += 1) {
    line += buffer.getLine(y).translateToString(true);
  }
  if (line.trimEnd() !== characters.map(shown).join('').trimEnd()) {
    return false;
  }
  const at = buffer.baseY + buffer.cursorY;
  if (ending === 'done') {
    return at > row;
  }
  // The cells of each character as the page's terminal counts them: the width function of the
  // Unicode 11 addon that the page loads (a stand-in terminal takes its provider); a control
  // character as its caret form.
  let widths;
  new Unicode11Addon.Unicode11Addon().activate({ unicode: { register(given) { widths = given; } } });
  if (window.varnoskPage.terminal.unicode.activeVersion !== widths.version) {
    return false;
  }
  const width = (c) => (/[\t\x00-\x1f\x7f-\x9f]/.test(c) ? shown(c).length
    : widths.wcwidth(c.codePointAt(0)));
  const cells = characters.slice(0, cursor).reduce((sum, c) => sum + width(c), 0);
  const columns = window.varnoskPage.terminal.cols;
  return window.varnoskPage.waiting() && at === row + Math.floor(cells / columns) &&
    buffer.cursorX === cells % columns;
}

// Every page case in one engine, through its driver's calls: open() the page, answers(list)
// stored for it and the page loaded again, keys(list) typed, ended(what) and shown(what, ...args
// of lineShown) waited for, screen() the terminal's text for a failure's message.
async function runPageCases(engine) {
  for (const sample of pageCases()) {
    // Loaded whole (the service worker's fetches done) before the answers are set for the
    // page to load again.
    await engine.open();
    await engine.answers(sample.answers);
    let question = 0;
    for (const step of sample.steps) {
      const where = `"${sample.name}", the step ending at line ${step.sourceLine}`;
      question += step.next ? 1 : 0;
      await engine.keys(stepKeys(step));
      if (step.ending === 'end') {
        await engine.ended(`${where}: the end of the input`);
        break;
      }
      try {
        await engine.shown(where, QUESTIONS[question], step.then.text, step.then.cursor,
          step.ending);
      } catch (error) {
        throw new Error(`${error.message}; expected "${step.then.text}" (cursor ${step.then.cursor})` +
          `:\n${await engine.screen()}`);
      }
    }
  }
}

module.exports = { readCases, pageCases, stepKeys, storeAnswers, typeKeys, lineShown, QUESTIONS,
  runPageCases };
