// The answer field's lines in the characters the program reads, and the first character that
// would stop the run's reading.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { characterName, plainAnswer, unreadable } from '../../site/answer_text.js';

test('keyboards\' signs, digits, points and blanks become ASCII; commas as the question reads them', () => {
  const cases = [
    // [typed, at the clock-time question, handed in]
    ['\u22125', false, '-5'], // the minus sign
    ['\u2013 5', false, '- 5'], // an en dash
    ['\u2014\u2010\uFE63\uFF0D', false, '----'],
    ['\uFF11\uFF19\uFF19\uFF17', false, '1997'], // full width
    ['\uFF0B7\uFF0E5', false, '+7.5'],
    ['22\u30000\u00A0', true, '22 0 '], // ideographic and no-break blanks
    ['22,30', true, '22 30'], // the "hours,mins" that the question asks for
    ['22 , 30', true, '22 30'],
    ['22\uFF0C30', true, '22 30'],
    ['40,5', false, '40.5'], // a decimal comma
    ['-40,5 12,25', false, '-40.5 12.25'],
    ['22,30', false, '22.30'],
    [',5', false, ',5'], // no digit before it: left for the warning
    ['5,', true, '5,'],
    ['1.5e3', false, '1.5e3'],
  ];
  for (const [typed, clockTime, wanted] of cases) {
    assert.equal(plainAnswer(typed, { clockTime }), wanted, JSON.stringify(typed));
  }
});

test('the first character that begins no number, and only such', () => {
  const cases = [
    ['22 0', null],
    [' -5 +7 .5 1.5e-3 5e 2E+9 ', null],
    ['+INF -NAN', null],
    ['INF', ['I', 0]], // without a sign no number
    ['12a', ['a', 2]],
    ['e5', ['e', 0]],
    ['40,5 x', [',', 2]],
    ['1 \u{1F600} 2', ['\u{1F600}', 2]], // one character, two code units
    ['2 \u2013', ['\u2013', 2]],
  ];
  for (const [text, wanted] of cases) {
    const found = unreadable(text);
    assert.deepEqual(found && [found.character, found.index], wanted, JSON.stringify(text));
  }
});

test('the character named in the warning', () => {
  assert.equal(characterName('a'), '"a"');
  assert.equal(characterName('\u2013'), '"\u2013" (U+2013)');
  assert.equal(characterName('\u{1F600}'), '"\u{1F600}" (U+1F600)');
  assert.equal(characterName('\x07'), '(U+0007)');
});
