// Tonight's chart: the altitude of the Sun's twilights and of each planet that rises, against
// the local time from an hour before sunset to an hour after sunrise. Everything drawn comes
// from the program's night (page_night's JSON): its events' times and each body's altitude
// every step; the page computes no position of its own.
import { element } from './sky_picture.js';

const HOUR = 3600;
const NIGHT = 86400;
// The altitudes shown: the horizon's neighbourhood below it, up to the zenith.
export const LOWEST = -30;
export const HIGHEST = 90;
const PLANETS = ['mercury', 'venus', 'mars', 'jupiter', 'saturn'];
// The Sun's levels, brightest first: below each one the sky darkens a step.
const LEVELS = [
  ['horizon', 'civil'],
  ['civil', 'nautical'],
  ['nautical', 'astronomical'],
  ['astronomical', 'dark'],
];

// Seconds from the night's noon of an ISO 8601 time of the night.
export function secondsOf(night, time) {
  return Math.round((Date.parse(time) - Date.parse(night.start)) / 1000);
}

// The chart's span, seconds from the night's noon: an hour before the Sun sets to an hour
// after it rises again; noon to noon when it does neither.
export function chartWindow(night) {
  const events = night.sun.horizon.events.map((event) => ({
    ...event, seconds: secondsOf(night, event.time),
  }));
  const setting = events.find((event) => event.event === 'set');
  if (!setting) {
    return { from: 0, to: NIGHT };
  }
  const rising = events.find((event) => event.event === 'rise' && event.seconds > setting.seconds);
  return {
    from: Math.max(0, setting.seconds - HOUR),
    to: rising ? Math.min(NIGHT, rising.seconds + HOUR) : NIGHT,
  };
}

// The spans of the night, within [from, to], in which the Sun is below a level: the
// crossings alternate, a downward one starting a span and an upward one ending it.
export function spansBelow(night, level, { from, to }) {
  const { span, events } = night.sun[level];
  if (span === 'always_below') {
    return [{ from, to }];
  }
  if (span === 'always_above') {
    return [];
  }
  const spans = [];
  let start = events[0].event === 'rise' || events[0].event === 'begin' ? 0 : null;
  for (const event of events) {
    const seconds = secondsOf(night, event.time);
    if (event.event === 'set' || event.event === 'end') {
      start = seconds;
    } else if (start !== null) {
      spans.push({ from: start, to: seconds });
      start = null;
    }
  }
  if (start !== null) {
    spans.push({ from: start, to: NIGHT });
  }
  return spans
    .map((found) => ({ from: Math.max(found.from, from), to: Math.min(found.to, to) }))
    .filter((found) => found.to > found.from);
}

// A body's samples within the window, as { seconds, altitude }.
export function samplesWithin(altitudes, stepSeconds, { from, to }) {
  const samples = [];
  altitudes.forEach((altitude, index) => {
    const seconds = index * stepSeconds;
    // One sample either side, so that the curve reaches the chart's edges.
    if (seconds > from - stepSeconds && seconds < to + stepSeconds) {
      samples.push({ seconds, altitude });
    }
  });
  return samples;
}

// The planets that stand above the horizon at some moment of the window, each with its
// samples and its highest sample there (where its label goes).
export function risenPlanets(data, window) {
  const risen = [];
  for (const name of PLANETS) {
    const samples = samplesWithin(data.altitudes[name], data.step_seconds, window);
    const inside = samples.filter((sample) => sample.seconds >= window.from &&
      sample.seconds <= window.to);
    const highest = inside.reduce((best, sample) =>
      (best === null || sample.altitude > best.altitude ? sample : best), null);
    if (highest !== null && highest.altitude > 0) {
      risen.push({ name, samples, highest });
    }
  }
  return risen;
}

// The whole local hours of the window: { seconds, label } with the clock's hour as "21".
export function hourTicks(window) {
  const ticks = [];
  // The night begins at noon: an hour's tick every 3600 s from there.
  for (let seconds = Math.ceil(window.from / HOUR) * HOUR; seconds <= window.to; seconds += HOUR) {
    ticks.push({ seconds, label: String((12 + seconds / HOUR) % 24).padStart(2, '0') });
  }
  return ticks;
}

const round = (value) => Math.round(value * 10) / 10;

// Draws the chart into holder (replacing what it held) at the holder's width, its text 13 px
// or more. nowSeconds: the present moment from the night's noon, or null.
export function drawChart(holder, data, { width, nowSeconds = null, describedBy = null }) {
  const { night } = data;
  const window = chartWindow(night);
  const fontSize = 13;
  const margin = { left: 30, right: 8, top: 8, bottom: 22 };
  const height = Math.round(Math.max(200, Math.min(320, width * 0.6)));
  const plot = {
    width: width - margin.left - margin.right,
    height: height - margin.top - margin.bottom,
  };
  const x = (seconds) =>
    round(margin.left + ((seconds - window.from) / (window.to - window.from)) * plot.width);
  const y = (altitude) =>
    round(margin.top + ((HIGHEST - altitude) / (HIGHEST - LOWEST)) * plot.height);

  holder.replaceChildren();
  const svg = element('svg', {
    viewBox: `0 0 ${width} ${height}`, width, height, role: 'img', class: 'tonight-svg',
    'aria-label': 'The altitude of each planet and the twilights against the local time',
  }, holder);
  if (describedBy) {
    svg.setAttribute('aria-describedby', describedBy);
  }
  const clipId = 'tonight-clip';
  const clip = element('clipPath', { id: clipId }, element('defs', {}, svg));
  element('rect', { x: margin.left, y: margin.top, width: plot.width, height: plot.height }, clip);

  // The sky: day, then each twilight darker, then the dark night.
  const bands = element('g', { 'clip-path': `url(#${clipId})` }, svg);
  element('rect', {
    x: margin.left, y: margin.top, width: plot.width, height: plot.height, class: 'band-day',
  }, bands);
  for (const [level, name] of LEVELS) {
    for (const span of spansBelow(night, level, window)) {
      element('rect', {
        x: x(span.from), y: margin.top, width: round(x(span.to) - x(span.from)),
        height: plot.height, class: `band-${name}`, 'data-band': name,
      }, bands);
    }
  }

  // The altitude's scale and the horizon.
  for (const altitude of [-30, 0, 30, 60, 90]) {
    element('line', {
      x1: margin.left, x2: margin.left + plot.width, y1: y(altitude), y2: y(altitude),
      class: altitude === 0 ? 'chart-horizon' : 'chart-grid',
    }, svg);
    element('text', {
      x: margin.left - 3, y: y(altitude) + 4, 'text-anchor': 'end', class: 'chart-label',
      'font-size': fontSize,
    }, svg).textContent = `${altitude}°`;
  }
  // Every hour a tick, a label every second or third when the chart is narrow.
  const ticks = hourTicks(window);
  const every = Math.max(1, Math.ceil((ticks.length * 22) / plot.width));
  ticks.forEach((tick, index) => {
    element('line', {
      x1: x(tick.seconds), x2: x(tick.seconds), y1: margin.top + plot.height,
      y2: margin.top + plot.height + 4, class: 'chart-grid',
    }, svg);
    if (index % every === 0) {
      element('text', {
        x: x(tick.seconds), y: height - 5, 'text-anchor': 'middle', class: 'chart-label',
        'font-size': fontSize,
      }, svg).textContent = tick.label;
    }
  });

  // A curve and a label for each planet that rises.
  const curves = element('g', { 'clip-path': `url(#${clipId})` }, svg);
  for (const planet of risenPlanets(data, window)) {
    const points = planet.samples.map((sample) => `${x(sample.seconds)},${y(sample.altitude)}`);
    element('polyline', {
      points: points.join(' '), class: `curve curve-${planet.name}`, 'data-planet': planet.name,
    }, curves);
    const labelX = Math.min(Math.max(x(planet.highest.seconds), margin.left + 30),
      margin.left + plot.width - 30);
    element('text', {
      x: labelX, y: Math.max(y(planet.highest.altitude) - 5, margin.top + fontSize),
      'text-anchor': 'middle', class: `chart-label curve-label-${planet.name}`,
      'font-size': fontSize,
    }, svg).textContent = planet.name[0].toUpperCase() + planet.name.slice(1);
  }

  if (nowSeconds !== null && nowSeconds >= window.from && nowSeconds <= window.to) {
    element('line', {
      x1: x(nowSeconds), x2: x(nowSeconds), y1: margin.top, y2: margin.top + plot.height,
      class: 'chart-now', 'data-mark': 'now',
    }, svg);
    element('text', {
      x: x(nowSeconds) + 3, y: margin.top + plot.height - 4, class: 'chart-label',
      'font-size': fontSize,
    }, svg).textContent = 'now';
  }
  return svg;
}
