// The page's colours and what it takes from the program: the site's program.js, as the browser
// build's tool (tools/page_constants.cpp) writes it from the program's constants.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { BACKGROUND, PALETTE, contrastRatio, terminalTheme } from '../../site/theme.js';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..', '..');
// program.js is a module in a build folder that no package.json marks as one, and Debian 12's
// node (18) takes such a .js file for CommonJS: as a data URL it is a module to every node.
const programJs = fs.readFileSync(
  path.join(root, 'build', 'web-build', 'site-pages', 'program.js'), 'base64');
const constants = await import(`data:text/javascript;base64,${programJs}`);

test('the program\'s constants are those the page is built with', () => {
  assert.deepEqual(Object.keys(constants.colourNumbers).sort(), Object.keys(PALETTE).sort());
  assert.equal(constants.answersPerQuestion, 1000);
  assert.equal(constants.sgrForeground[constants.colourNumbers.red], 31);
});

test('every colour shows at 4.5:1 or more on the background, each under its own name', () => {
  const theme = terminalTheme(constants);
  assert.equal(contrastRatio('#cd0000', '#000000').toFixed(1), '3.6'); // the old red failed
  const sgrNames = ['black', 'red', 'green', 'yellow', 'blue', 'magenta', 'cyan', 'white'];
  for (const [name, number] of Object.entries(constants.colourNumbers)) {
    const sgrName = sgrNames[constants.sgrForeground[number] - 30];
    const bright = `bright${sgrName[0].toUpperCase()}${sgrName.slice(1)}`;
    assert.equal(theme[sgrName], PALETTE[name][0], name);
    assert.equal(theme[bright], PALETTE[name][1], name);
    for (const colour of name === 'black' ? [theme[bright]] : [theme[sgrName], theme[bright]]) {
      assert.ok(contrastRatio(colour, BACKGROUND) >= 4.5, `${name} ${colour}`);
    }
  }
  assert.ok(contrastRatio(theme.foreground, BACKGROUND) >= 4.5);
});

test('night vision is red on black, no other hue', () => {
  const theme = terminalTheme(constants, { night: true });
  for (const [key, colour] of Object.entries(theme)) {
    if (key !== 'background' && key !== 'cursorAccent' && key !== 'black') {
      assert.match(colour, /^#[0-9a-f]{2}0000$/, key);
    }
  }
});
