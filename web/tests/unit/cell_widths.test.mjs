// The line editor's cells for each character (editing/wide_characters.inc, which the C++ line
// model compiles in) against the width function of the terminal the page draws with, xterm.js's
// Unicode 11 addon, for every code point: a drift of either, such as a new version of the addon
// or a hand-edited table, puts the page's cursor a column off after the character.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { test } from 'node:test';

const require = createRequire(import.meta.url);
const { Unicode11Addon } = require('@xterm/addon-unicode11');

// The ranges of two cells, {first, last} a line; every other line is a comment.
function wideRanges() {
  const file = new URL('../../../editing/wide_characters.inc', import.meta.url);
  return readFileSync(file, 'utf8').split('\n').filter((line) => line !== '' &&
    !line.startsWith('//')).map((line) => {
    const range = /^\{0x([0-9A-F]+), 0x([0-9A-F]+)\},$/.exec(line);
    assert.ok(range, `not a range of editing/wide_characters.inc: ${line}`);
    return [parseInt(range[1], 16), parseInt(range[2], 16)];
  });
}

test('the line editor counts every character as wide as the page draws it', () => {
  let terminalWidths;
  new Unicode11Addon().activate({ unicode: { register(given) { terminalWidths = given; } } });
  assert.equal(terminalWidths.version, '11');
  const editorWidths = new Uint8Array(0x110000).fill(1);
  for (const [first, last] of wideRanges()) {
    editorWidths.fill(2, first, last + 1);
  }
  // The controls are drawn as text (^X, M-^X); what the terminal draws in no cell (a combining
  // mark, a zero-width format character) the editor counts as one.
  const isControl = (code) => code < 0x20 || (code >= 0x7f && code <= 0x9f);
  const differ = [];
  for (let code = 0; code < editorWidths.length; code += 1) {
    const width = terminalWidths.wcwidth(code);
    if (!isControl(code) && width !== 0 && width !== editorWidths[code]) {
      differ.push(`U+${code.toString(16)}: the editor ${editorWidths[code]}, the page ${width}`);
    }
  }
  assert.deepEqual(differ.slice(0, 20), []);
});
