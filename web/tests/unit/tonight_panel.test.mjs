// Tonight's panel: the night that a pass's record asks for, the Here key's answers, and the
// table's lines as cells.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { hereAnswer, locationProblem, nightOfRecord, tableLines } from '../../site/tonight_panel.js';

const record = {
  pass: 1, zone_hours: -5, year: 1997, month: 6, day: 16, longitude_degrees: 75,
  latitude_degrees: 40, altitude_degrees: -33.805447,
};

test('a pass asks for the night of its date, the longitude on the side that its zone gives', () => {
  const cases = [
    [{}, { latitude: 40, longitude: -75, year: 1997, month: 6, day: 16, zoneMinutes: -300 }],
    // A zone of 0 or more counts the typed longitude east: a negative one is west.
    [{ zone_hours: 1, longitude_degrees: 13.4 }, { longitude: 13.4, zoneMinutes: 60 }],
    [{ zone_hours: 0, longitude_degrees: -2 }, { longitude: -2, zoneMinutes: 0 }],
    [{ zone_hours: -3, longitude_degrees: -10 }, { longitude: 10, zoneMinutes: -180 }],
    // A day with a fraction is the night of its date.
    [{ day: 16.7 }, { day: 16 }],
    [{ year: 2024, month: 2, day: 29 }, { year: 2024, month: 2, day: 29 }],
  ];
  for (const [change, want] of cases) {
    const found = nightOfRecord({ ...record, ...change });
    const expected = {
      latitude: 40, longitude: -75, year: 1997, month: 6, day: 16, zoneMinutes: -300, ...want,
    };
    assert.deepEqual(found, { request: expected }, JSON.stringify(change));
  }
});

test('a pass with a fault, without a place, or with no calendar date gives words, not a night', () => {
  const cases = [
    [{ fault: 'division by zero' }, /fault/],
    [{ latitude_degrees: undefined }, /asked no place/],
    [{ month: 13 }, /no day of the calendar/],
    [{ month: 2, day: 30 }, /no day of the calendar/],
    [{ year: 2023, month: 2, day: 29 }, /no day of the calendar/],
    [{ day: 0.5 }, /no day of the calendar/],
    [{ year: 1997.5 }, /no day of the calendar/],
    [{ year: 0 }, /no day of the calendar/],
    [{ zone_hours: 15 }, /no zone of a clock/],
    [{ latitude_degrees: 91 }, /beyond 90 degrees/],
    [{ longitude_degrees: 181 }, /beyond 90 degrees/],
  ];
  for (const [change, words] of cases) {
    const found = nightOfRecord({ ...record, ...change });
    assert.equal(found.request, undefined, JSON.stringify(change));
    assert.match(found.problem, words, JSON.stringify(change));
  }
  assert.match(nightOfRecord(undefined).problem, /no night/);
});

test('Here types the latitude, and the longitude as the zone counts it, with a warning when the ' +
  'zone puts it on the other side', () => {
  const west = { latitude: 40.712776, longitude: -74.005974 };
  const east = { latitude: -33.8688, longitude: 151.2093 };
  const cases = [
    ['input latitude', west, -5, '40.7128', null],
    ['input latitude', east, 10, '-33.8688', null],
    ['enter longitude', west, -5, '74.006', null],
    ['enter longitude', east, 10, '151.2093', null],
    ['enter longitude', west, 0, '-74.006', null],
    ['enter longitude', east, 0, '151.2093', null],
    // A zone of the other side: typed so that the dialogue still puts the place where it is.
    ['enter longitude', east, -5, '-151.2093', /east of Greenwich, but the zone -5 counts longitudes west/],
    ['enter longitude', west, 3, '-74.006', /west of Greenwich, but the zone 3 counts longitudes east/],
  ];
  for (const [question, fix, zone, line, warning] of cases) {
    const found = hereAnswer(question, fix, zone);
    assert.equal(found.line, line, `${question} ${zone}`);
    if (warning) {
      assert.match(found.warning, warning);
    } else {
      assert.equal(found.warning, null);
    }
  }
  assert.equal(hereAnswer('enter year', west, -5), null);
});

test('a location that the device does not give is said in words, and nothing is typed', () => {
  assert.match(locationProblem({ code: 1 }), /refused: nothing was typed/);
  assert.match(locationProblem({ code: 2 }), /no fix/);
  assert.match(locationProblem({ code: 3 }), /in time/);
  assert.match(locationProblem(null), /no location/);
});

test('the table splits into lines of cells at runs of two blanks, each keeping its blanks', () => {
  const lines = tableLines([
    ['Tonight at 40.00 N\n', 7],
    ['Sun      sets 19:30 WNW, rises 04:31+1 ENE\n         civil    ends 20:03\n', 4],
    ['mercury  03:53+1 ENE  11:21+1 high S\nvenus    05:58+1 ENE\n', 2],
  ]);
  assert.deepEqual(lines.map((line) => line.map((cell) => cell.text)), [
    ['Tonight at 40.00 N'],
    ['Sun      ', 'sets 19:30 WNW, rises 04:31+1 ENE'],
    ['         ', 'civil    ', 'ends 20:03'],
    ['mercury  ', '03:53+1 ENE  ', '11:21+1 high S'],
    ['venus    ', '05:58+1 ENE'],
  ]);
  assert.deepEqual(lines[3].map((cell) => cell.colour), [2, 2, 2]);
  // Joined, the cells are the lines as printed.
  assert.equal(lines[1].map((cell) => cell.text).join(''),
    'Sun      sets 19:30 WNW, rises 04:31+1 ENE');
});
