// The Now key's answers: what a person would type for an instant, such that the program's own
// reading of them (universal time = clock time - zone, brought into (0, 24] once, on the date
// typed) gives back that instant.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { nowAnswers, wholeHourZone } from '../../site/now.js';

const HOUR_MS = 3600000;

test('the answers for an instant in a zone', () => {
  const at = (text) => Date.parse(text);
  const cases = [
    // 22:00 on 15 June 1997 in zone -5: 03:00 universal time on the 16th, the date to type.
    ['1997-06-16T03:00:00Z', -300, ['22 0', '-5', '1997', '6', '16']],
    // +5:30: the whole-hour zone nearer zero (as the manual has it), its clock, the same UT.
    ['1997-06-16T03:00:00Z', 330, ['8 0', '5', '1997', '6', '16']],
    ['1997-06-16T03:00:00Z', -210, ['0 0', '-3', '1997', '6', '16']],
    ['1997-06-16T03:00:00Z', 345, ['9 0', '6', '1997', '6', '16']],
    // The zone carries the clock past midnight the other way.
    ['1997-06-15T23:30:00Z', 300, ['4 30', '5', '1997', '6', '15']],
    // Exactly 0:00 universal time: the program reads it as 24 hours of the day before.
    ['1997-06-16T00:00:00Z', 0, ['0 0', '0', '1997', '6', '15']],
    ['1998-01-01T00:00:00Z', -300, ['19 0', '-5', '1997', '12', '31']],
    ['1998-01-01T00:00:01Z', 0, ['0 0.02', '0', '1998', '1', '1']],
    // The seconds as the minutes' fraction.
    ['2024-02-29T21:05:30.900Z', 60, ['22 5.5', '1', '2024', '2', '29']],
  ];
  for (const [instant, zone, answers] of cases) {
    assert.deepEqual(nowAnswers(at(instant), zone), answers, `${instant} in zone ${zone} min`);
  }
});

test('the nearest whole-hour zone', () => {
  const cases = [[0, 0], [-300, -5], [330, 5], [-210, -3], [345, 6], [-345, -6], [765, 13],
    [-570, -9], [840, 14], [20, 0], [-40, -1]];
  for (const [minutes, hours] of cases) {
    assert.equal(wholeHourZone(minutes), hours, `${minutes} min`);
  }
});

// The program's arithmetic on the answers, in hours, and the instant it stands for.
function instantRead([clock, zone, year, month, day]) {
  const [hours, minutes] = clock.split(' ').map(Number);
  let ut = hours + minutes / 60 - Number(zone);
  if (ut > 24) {
    ut -= 24;
  } else if (ut <= 0) {
    ut += 24;
  }
  return Date.UTC(Number(year), Number(month) - 1, Number(day)) + ut * HOUR_MS;
}

test('the answers give back the instant, to the second, in every zone', () => {
  let seed = 7;
  const random = () => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed / 2147483648;
  };
  for (let i = 0; i < 3000; i += 1) {
    // Whole minutes, most of them on the hour, so that midnights are met often.
    const hour = Math.floor(random() * 40 * 365 * 24);
    const minute = hour * 60 + (random() < 0.5 ? 0 : Math.floor(random() * 60));
    const second = random() < 0.8 ? 0 : Math.floor(random() * 60);
    const instant = Date.UTC(1990, 0, 1) + minute * 60000 + second * 1000;
    const zone = Math.round(random() * 104 - 48) * 15; // -12:00 to +14:00 in quarter hours
    const answers = nowAnswers(instant, zone);
    const [hours, minutes] = answers[0].split(' ').map(Number);
    assert.ok(hours >= 0 && hours < 24 && minutes >= 0 && minutes < 60, answers[0]);
    // The minutes keep two decimals of the seconds: within 0.3 s.
    assert.ok(Math.abs(instantRead(answers) - instant) < 300,
      `${new Date(instant).toISOString()} in zone ${zone}: ${answers.join(' / ')}`);
  }
});
