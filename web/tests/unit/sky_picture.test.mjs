// Where to look: the words for a pass's altitude and azimuth, and which passes have one.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { direction, passDirections, tenthsOf } from '../../site/sky_picture.js';

test('the printed digits are rounded to tenths half away from zero, from the digits alone', () => {
  const cases = [
    ['44.747906', 447], ['-34.323643', -343], ['0.050000', 1], ['-0.050000', -1],
    ['-0.049999', 0], ['0.150000', 2], ['359.950000', 3600], ['12', 120], ['+7.25', 73],
    ['+INF', null], ['-NAN', null], ['', null], ['1e3', null], ['12.3.4', null],
  ];
  for (const [text, tenths] of cases) {
    assert.equal(tenthsOf(text), tenths, text);
  }
  assert.ok(Object.is(tenthsOf('-0.01'), 0), 'no minus zero');
});

test('the direction is said from north or south toward east or west, then the altitude', () => {
  const cases = [
    ['-34.323643', '44.747906', '44.7° east of north, 34.3° below the horizon'],
    ['12.0', '120.0', '60.0° east of south, 12.0° above the horizon'],
    ['5.55', '200.04', '20.0° west of south, 5.6° above the horizon'],
    ['-0.04', '300.0', '60.0° west of north, on the horizon'],
    ['45', '0.0', 'due north, 45.0° above the horizon'],
    ['45', '359.96', 'due north, 45.0° above the horizon'],
    ['45', '89.97', 'due east, 45.0° above the horizon'],
    ['45', '180.0', 'due south, 45.0° above the horizon'],
    ['45', '270.04', 'due west, 45.0° above the horizon'],
    ['89.96', '44.7', 'straight overhead'],
    ['-90.000000', '10', 'straight down'],
    ['1', '0.05', '0.1° east of north, 1.0° above the horizon'],
    ['1', '359.94', '0.1° west of north, 1.0° above the horizon'],
  ];
  for (const [altitude, azimuth, sentence] of cases) {
    assert.equal(direction(altitude, azimuth)?.sentence, sentence, `${altitude} ${azimuth}`);
  }
  const typical = direction('-34.323643', '44.747906');
  assert.deepEqual([typical.altitude, typical.azimuth], [-343, 447]);
  assert.equal(direction('10', '359.96').azimuth, 0, 'a full turn is north');
});

test('the program\'s words for the direction, where it gives them, make the sentence', () => {
  const words = 'north-east, azimuth 44.7 deg, 34.3 deg below the horizon';
  const said = direction('-34.323643', '44.747906', words);
  assert.equal(said.sentence, 'north-east, azimuth 44.7°, 34.3° below the horizon');
  assert.equal(said.words.azimuth, 'north-east 44.7°', 'under the compass');
  // Straight up or down the azimuth points nowhere, whatever the words.
  assert.equal(direction('90.000000', '12.5', 'north-north-east, azimuth 12.5 deg, 90.0 deg ' +
    'above the horizon').sentence, 'straight overhead');
  const seen = [];
  const watch = passDirections((shown) => seen.push(shown?.sentence ?? null));
  watch.pass('begins');
  for (const [field, text] of [['altitude_degrees', '-34.323643'],
    ['azimuth_degrees', '44.747906'], ['direction', words]]) {
    watch.result(field, text);
  }
  watch.pass('ends');
  assert.deepEqual(seen, [null, 'north-east, azimuth 44.7°, 34.3° below the horizon']);
});

test('no direction from a number that is none or out of its range', () => {
  for (const [altitude, azimuth] of [['+INF', '10'], ['10', '-NAN'], ['90.06', '10'],
    ['-91', '10'], ['10', '-0.1'], ['10', '360.06']]) {
    assert.equal(direction(altitude, azimuth), null, `${altitude} ${azimuth}`);
  }
});

test('a direction is shown when a pass ends with both, none while a pass runs or after a fault',
  () => {
    const shown = [];
    const watch = passDirections((found) => shown.push(found && found.sentence));
    const pass = (results) => {
      watch.pass('begins');
      for (const [field, text] of results) {
        watch.result(field, text);
      }
      watch.pass('ends');
    };
    const whole = [['julian_day', '2450614.50'], ['altitude_degrees', '-34.323643'],
      ['azimuth_degrees', '44.747906']];
    pass(whole);
    // The fault before both, between them, and a pass that reached neither.
    pass([['julian_day', '2450614.50'], ['fault', 'division by zero']]);
    pass([['altitude_degrees', '-34.323643'], ['fault', 'overflow'], ['azimuth_degrees', '1']]);
    pass([['julian_day', '2450614.50']]);
    pass(whole);
    assert.deepEqual(shown, [
      null, '44.7° east of north, 34.3° below the horizon',
      null, null, null, null, null, null,
      null, '44.7° east of north, 34.3° below the horizon',
    ]);
  });
