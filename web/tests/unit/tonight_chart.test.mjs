// Tonight's chart: its span from the Sun's setting and rising, the twilight bands, the planets
// drawn and the hours marked, from a night's records.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { chartWindow, hourTicks, risenPlanets, spansBelow } from '../../site/tonight_chart.js';

const at = (time) => `1997-06-${time}-05:00`;
const level = (events) => ({ span: events.length > 0 ? 'crosses' : 'always_below', events });
// Sets 19:30, rises 04:30; civil twilight ends 20:00 and begins 04:00.
const night = {
  start: at('16T12:00:00'),
  sun: {
    horizon: level([{ event: 'set', time: at('16T19:30:00') }, { event: 'rise', time: at('17T04:30:00') }]),
    civil: level([{ event: 'end', time: at('16T20:00:00') }, { event: 'begin', time: at('17T04:00:00') }]),
    nautical: level([{ event: 'end', time: at('16T20:45:00') }, { event: 'begin', time: at('17T03:15:00') }]),
    astronomical: { span: 'always_above', events: [] },
  },
};
const hours = (value) => value * 3600;

test('the chart runs from an hour before sunset to an hour after sunrise', () => {
  assert.deepEqual(chartWindow(night), { from: hours(6.5), to: hours(17.5) });
  // A Sun that neither sets nor rises, or sets without rising again: to the night's ends.
  const polar = { ...night, sun: { ...night.sun, horizon: { span: 'always_above', events: [] } } };
  assert.deepEqual(chartWindow(polar), { from: 0, to: hours(24) });
  const setsOnly = { ...night, sun: { ...night.sun, horizon: level([night.sun.horizon.events[0]]) } };
  assert.deepEqual(chartWindow(setsOnly), { from: hours(6.5), to: hours(24) });
});

test('the twilight bands are the spans below each level, cut to the chart', () => {
  const window = chartWindow(night);
  assert.deepEqual(spansBelow(night, 'civil', window), [{ from: hours(8), to: hours(16) }]);
  assert.deepEqual(spansBelow(night, 'astronomical', window), []);
  const always = { ...night, sun: { ...night.sun, astronomical: { span: 'always_below', events: [] } } };
  assert.deepEqual(spansBelow(always, 'astronomical', window), [window]);
  // A night that begins below the level: the first span starts at noon.
  const morning = { ...night, sun: { ...night.sun, civil: level([night.sun.civil.events[1]]) } };
  assert.deepEqual(spansBelow(morning, 'civil', { from: 0, to: hours(24) }),
    [{ from: 0, to: hours(16) }]);
});

test('a planet is drawn when it stands above the horizon inside the chart, labelled at its top', () => {
  const step = 3600;
  const flat = (value) => Array(25).fill(value);
  // Mars above the horizon only at 02:00 (index 14), Venus only before the chart begins.
  const mars = flat(-10);
  mars[14] = 12;
  const venus = flat(-10);
  venus[2] = 30;
  const data = {
    step_seconds: step,
    altitudes: { mercury: flat(-40), venus, mars, jupiter: flat(45), saturn: flat(0) },
  };
  const risen = risenPlanets(data, { from: hours(6.5), to: hours(17.5) });
  assert.deepEqual(risen.map((planet) => planet.name), ['mars', 'jupiter']);
  assert.deepEqual(risen[0].highest, { seconds: hours(14), altitude: 12 });
  // Its curve reaches one sample past each edge of the chart.
  assert.equal(risen[1].samples[0].seconds, hours(6));
  assert.equal(risen[1].samples.at(-1).seconds, hours(18));
});

test('the hours are marked on the clock from the night\'s noon, past midnight too', () => {
  assert.deepEqual(hourTicks({ from: hours(10.5), to: hours(13) }).map((tick) => tick.label),
    ['23', '00', '01']);
  assert.equal(hourTicks({ from: 0, to: hours(24) }).length, 25);
});
