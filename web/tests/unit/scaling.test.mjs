// The terminal's size for the room it has, with cells measured as DejaVu Sans Mono's are in
// xterm.js (0.602 of the font wide, 1.17 high, on whole device pixels at 3 per CSS px).
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { chooseLayout, chooseSize } from '../../site/scaling.js';

const cell = (px) => ({
  width: Math.round(px * 0.602 * 3) / 3,
  height: Math.round(px * 1.17 * 3) / 3,
});

test('a window that holds 80x25 at 13 px or more keeps it, as large as fits', () => {
  assert.deepEqual(chooseSize({ width: 984, height: 663, cell }),
    { fontSize: 16, columns: 80, rows: 25 });
  const smaller = chooseSize({ width: 700, height: 450, cell });
  assert.equal(`${smaller.columns}x${smaller.rows}`, '80x25');
  assert.ok(smaller.fontSize >= 13 && smaller.fontSize < 16, `${smaller.fontSize}`);
});

test('a phone: the columns that fit at 13 px or more, the rows that fit its height', () => {
  // [width, height, columns]: upright, turned, each with the keyboard up.
  const cases = [[374, 587, 48], [344, 455, 44], [374, 165, 48], [828, 292, 80], [828, 82, 80],
    [828, 150, 80]];
  for (const [width, height, columns] of cases) {
    const size = chooseSize({ width, height, cell });
    const what = `${width}x${height}: ${JSON.stringify(size)}`;
    assert.equal(size.columns, columns, what);
    assert.ok(size.fontSize >= 13, what);
    assert.ok(size.columns * cell(size.fontSize).width <= width, what);
    assert.ok(size.rows >= 2 && size.rows <= 25, what);
    assert.ok(size.rows * cell(size.fontSize).height <= height || size.rows === 2, what);
    assert.ok((size.rows + 1) * cell(size.fontSize).height > height || size.rows === 25, what);
  }
});

test('never fewer than 40 columns: a narrower screen takes a smaller font', () => {
  const size = chooseSize({ width: 290, height: 500, cell });
  assert.equal(size.columns, 40);
  assert.ok(size.fontSize < 13 && 40 * cell(size.fontSize).width <= 290, JSON.stringify(size));
});

test('the heading gives its room to the terminal only when too few rows are left', () => {
  const upright = chooseLayout({ width: 374, view: 844, above: 138, below: 120, cell });
  assert.equal(upright.headingShown, true);
  const keyboardUp = chooseLayout({ width: 828, view: 180, above: 30, below: 68, cell });
  assert.equal(keyboardUp.headingShown, false);
  assert.ok(keyboardUp.rows * cell(keyboardUp.fontSize).height <= 180 - 68, JSON.stringify(keyboardUp));
  const withHeading = chooseSize({ width: 828, height: 180 - 30 - 68, cell });
  assert.ok(keyboardUp.rows > withHeading.rows);
});
