// The last pass's results as a list: the program's digits with their units, in the order of a
// pass, each item only when the pass told of it.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { resultItems } from '../../site/pass_results.js';

test('a planet pass and a typed position give their own items', () => {
  const planet = new Map([['azimuth_degrees', '37.270592'], ['ut_whole_hours', '3'],
    ['ut_whole_minutes', '0'], ['julian_day', '2450615.50'], ['planet', 'MARS'],
    ['ra_hours', '11'], ['ra_minutes', '45'], ['ra_seconds', '3.2'],
    ['altitude_degrees', '-34.323643']]);
  assert.deepEqual(resultItems(planet), [
    ['Universal time', '3 h 0 min'], ['Julian day', '2450615.50'], ['Planet', 'MARS'],
    ['Right ascension', '11 h 45 min 3.2 s'], ['Altitude', '-34.323643°'],
    ['Azimuth', '37.270592°'],
  ]);
  const typed = new Map([['ra_decimal_hours', '5.5'], ['dec_decimal_degrees', '-8.2'],
    ['fault', 'square root of a negative number']]);
  assert.deepEqual(resultItems(typed), [['Right ascension', '5.5 h'], ['Declination', '-8.2°'],
    ['Fault', 'square root of a negative number']]);
});
