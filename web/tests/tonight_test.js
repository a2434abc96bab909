// Tonight, in a real browser: closed, the panel changes nothing of a pass; opened, after the
// typical pass its table is the native program's --tonight for the pass's place and date (the
// longitude west, as the zone -5 counts it), the chart's curves cross the horizon at the
// table's risings and settings, the present moment is marked, every text is 13 px or more, and
// axe-core finds nothing. The Here key types the device's location as the dialogue takes it
// (the engine's own location override in chromium and firefox, a stand-in for
// navigator.geolocation in WebKitGTK, whose driver has none) and says a refusal in words with
// nothing typed. On a phone 360 px wide nothing scrolls sideways; in night vision every colour
// is red or black; in chromium with the CPU throttled four times the panel is shown within
// 300 ms of each pass's end. Screenshots in build/web-test/ENGINE-tonight_{desktop,phone,night}.png.
//
//   node web/tests/tonight_test.js chromium|firefox SITE_DIR NATIVE_PROGRAM
//   xvfb-run -a node web/tests/tonight_test.js webkit SITE_DIR NATIVE_PROGRAM
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const { poll } = require('./harness');
const { axe, notRed, runInEngine } = require('./engine_page');

const [engine, siteDir, nativeProgram] = process.argv.slice(2);
const root = path.resolve(__dirname, '..', '..');
const shots = path.join(root, 'build', 'web-test');
const STEP_MS = 10000;
const THROTTLE = 4;
const WITHIN_MS = 300;
const typical = fs.readFileSync(path.join(root, 'tests', 'transcripts', 'typical_pass.in'), 'utf8')
  .replace(/\n$/, '').split('\n');
// The device's place for the Here key: New York.
const HERE = { latitude: 40.712776, longitude: -74.005974 };

function nativeTable(latitude, longitude, date, zone) {
  return childProcess.execFileSync(nativeProgram, ['--tonight', '--latitude', latitude,
    '--longitude', longitude, '--date', date, '--zone', zone],
  { encoding: 'utf8', env: { ...process.env, NO_COLOR: '1' } });
}

const until = (page, script, what, ...args) =>
  poll(() => page.evaluate(script, ...args), what, STEP_MS);

const waiting = (page) =>
  until(page, () => !!window.varnoskPage && window.varnoskPage.waiting(), 'the program to ask');

// Each line handed to the run as the answer field hands it in, once the program waits.
async function answer(page, lines) {
  for (const line of lines) {
    await waiting(page);
    await page.evaluate((text) => {
      document.getElementById('answer').value = text;
      document.getElementById('answer-bar').requestSubmit();
      return true;
    }, line);
  }
  await waiting(page);
}

// The run's lines are typed from the answer field, which the tests show on every screen.
const useField = (page) => page.evaluate(() => {
  document.getElementById('screen-reader').click();
  return document.getElementById('answer-bar').classList.contains('field');
});

const shownCount = (page) => page.evaluate(() => window.varnoskPage.tonight.timings.length);

// What the panel shows: its table's text, the chart's marks, and where each curve crosses the
// horizon, in seconds from the night's noon, as drawn.
const panel = (page) => page.evaluate(() => {
  const details = document.getElementById('tonight');
  const svg = details.querySelector('svg');
  const table = [...details.querySelectorAll('.tonight-line')]
    .map((line) => line.textContent).join('\n');
  const state = details.querySelector('.tonight-state').textContent;
  if (!svg) {
    return { state, table };
  }
  const horizon = svg.querySelector('.chart-horizon');
  const y0 = Number(horizon.getAttribute('y1'));
  const left = Number(horizon.getAttribute('x1'));
  const right = Number(horizon.getAttribute('x2'));
  const data = window.varnoskPage.tonight.shown();
  const start = Date.parse(data.night.start);
  const sunset = data.night.sun.horizon.events.find((event) => event.event === 'set');
  const sunrise = data.night.sun.horizon.events.find((event) => event.event === 'rise');
  const from = (Date.parse(sunset.time) - start) / 1000 - 3600;
  const to = (Date.parse(sunrise.time) - start) / 1000 + 3600;
  const seconds = (x) => from + ((x - left) / (right - left)) * (to - from);
  const crossings = {};
  for (const curve of svg.querySelectorAll('polyline')) {
    const points = curve.getAttribute('points').split(' ').map((pair) => pair.split(',').map(Number));
    const found = [];
    for (let index = 1; index < points.length; index += 1) {
      const [[xa, ya], [xb, yb]] = [points[index - 1], points[index]];
      if ((ya > y0) !== (yb > y0)) {
        found.push(seconds(xa + ((y0 - ya) / (yb - ya)) * (xb - xa)));
      }
    }
    crossings[curve.dataset.planet] = found;
  }
  const fonts = [...details.querySelectorAll('text, .tonight-cell')]
    .map((part) => parseFloat(getComputedStyle(part).fontSize) *
      (part.tagName === 'text' ? svg.getBoundingClientRect().width / svg.viewBox.baseVal.width : 1));
  const now = svg.querySelector('[data-mark=now]');
  return {
    state, table, crossings, smallestFont: Math.min(...fonts),
    bands: [...new Set([...svg.querySelectorAll('[data-band]')].map((band) => band.dataset.band))],
    now: now ? seconds(Number(now.getAttribute('x1'))) : null,
    events: data.night.planets.map((planet) => [planet.name, planet.horizon.events
      .map((event) => (Date.parse(event.time) - start) / 1000)
      .filter((time) => time > from && time < to)]),
    sideways: document.documentElement.scrollWidth > document.documentElement.clientWidth,
  };
});

// The table and the chart of the typical pass's night.
async function typicalNight(page) {
  const shown = await panel(page);
  const want = nativeTable('40', '-75', '1997-06-15', '-5');
  if (`${shown.table}\n` !== want) {
    throw new Error(`the panel's table is\n${shown.table}\nnot the native program's\n${want}`);
  }
  // Each rising and setting inside the chart, where the curve crosses the horizon: to within
  // the few minutes that the planets' horizon (refraction, 0.57 degree below) and the
  // drawing's rounding are worth.
  for (const [name, times] of shown.events) {
    const drawn = shown.crossings[name] || [];
    if (drawn.length !== times.length ||
      times.some((time, index) => Math.abs(drawn[index] - time) > 300)) {
      throw new Error(`${name}'s curve crosses the horizon at ${JSON.stringify(drawn)} s, ` +
        `its risings and settings are at ${JSON.stringify(times)}`);
    }
  }
  if (!['civil', 'nautical', 'astronomical', 'dark'].every((band) => shown.bands.includes(band))) {
    throw new Error(`the chart's twilight bands are ${shown.bands}`);
  }
  // The fixed clock: 1997-06-16 03:00 UT, 22:00 of the 15th in the zone -5.
  if (shown.now === null || Math.abs(shown.now - 10 * 3600) > 60) {
    throw new Error(`the present moment is marked at ${shown.now} s from noon, not 22:00`);
  }
  if (shown.smallestFont < 13) {
    throw new Error(`the panel has text at ${shown.smallestFont.toFixed(1)} px`);
  }
  return shown;
}

const setClock = async (page) => {
  await waiting(page);
  await page.evaluate(() => {
    window.varnoskPage.clock = () => ({ timeMs: Date.UTC(1997, 5, 16, 3, 0, 0), zoneMinutes: -300 });
    return true;
  });
};

async function desktop(page) {
  await page.open();
  await setClock(page);
  await useField(page);
  // Closed, the panel computes nothing and offers no key.
  await answer(page, typical.slice(0, -1));
  const closed = await page.evaluate(() => ({
    shown: window.varnoskPage.tonight.timings.length,
    here: document.getElementById('here').hidden,
    open: document.getElementById('tonight').open,
  }));
  if (closed.shown !== 0 || !closed.here || closed.open) {
    throw new Error(`the closed panel: ${JSON.stringify(closed)}`);
  }
  // Opened, it shows the night of the pass that has ended.
  await page.click('#tonight summary');
  await until(page, () => window.varnoskPage.tonight.timings.length === 1, 'the panel');
  await typicalNight(page);
  await axe(page, 'the panel open');
  await page.evaluate(() => {
    document.getElementById('tonight').scrollIntoView();
    return true;
  });
  await page.shot(path.join(shots, `${engine}-tonight_desktop.png`));

  // Another pass, its longitude and latitude from the Here key.
  await page.locate(HERE);
  await answer(page, ['1', ...typical.slice(0, 5)]);
  await page.click('#here');
  await until(page, () => window.varnoskPage.lines.at(-1) === '74.006', 'Here to type 74.006');
  await answer(page, ['1', '5']);
  await page.click('#here');
  await until(page, () => window.varnoskPage.tonight.timings.length === 2, 'the next night');
  const lines = await page.evaluate(() => window.varnoskPage.lines.slice(-4));
  if (JSON.stringify(lines) !== JSON.stringify(['74.006', '1', '5', '40.7128'])) {
    throw new Error(`Here typed ${JSON.stringify(lines)}`);
  }
  const here = await panel(page);
  const want = nativeTable('40.7128', '-74.006', '1997-06-15', '-5');
  if (`${here.table}\n` !== want) {
    throw new Error(`after Here the table is\n${here.table}\nnot\n${want}`);
  }
  // A refusal: said, and nothing typed.
  await answer(page, ['1', ...typical.slice(0, 5)]);
  const before = await page.evaluate(() => {
    Object.defineProperty(navigator, 'geolocation', { configurable: true, value: {
      getCurrentPosition: (found, failed) => failed({ code: 1 }),
    } });
    return window.varnoskPage.lines.length;
  });
  await page.click('#here');
  await until(page, () => /refused: nothing was typed/
    .test(document.querySelector('.tonight-state').textContent), 'the refusal in words');
  if (await page.evaluate(() => window.varnoskPage.lines.length) !== before) {
    throw new Error('Here typed a line after a refusal');
  }
  await answer(page, ['75', '1', '5', '40']);
  await until(page, () => window.varnoskPage.tonight.timings.length === 3, 'the third night');

  await page.click('#night-vision');
  const stray = await notRed(page, '#tonight, #tonight *');
  await page.shot(path.join(shots, `${engine}-tonight_night.png`));
  await page.click('#night-vision');
  if (stray.length > 0) {
    throw new Error(`in night vision the panel paints ${stray.slice(0, 4).join('; ')}`);
  }
  if (page.problems.length > 0) {
    throw new Error(page.problems.join('\n  '));
  }
}

// A phone upright: the panel opened first, the typical pass, nothing wider than the screen;
// in chromium throttled, the panel within 300 ms of each pass's end.
async function phone(page) {
  await page.open();
  await setClock(page);
  await useField(page);
  await page.click('#tonight summary');
  if (page.throttle) {
    await page.throttle(THROTTLE);
  }
  const passes = page.throttle ? 3 : 1;
  for (let pass = 0; pass < passes; pass += 1) {
    await answer(page, [...(pass > 0 ? ['1'] : []), ...typical.slice(0, -1)]);
    await until(page, (count) => window.varnoskPage.tonight.timings.length === count, 'the panel',
      pass + 1);
  }
  const timings = await page.evaluate(() => window.varnoskPage.tonight.timings);
  if (page.throttle) {
    await page.throttle(1);
    console.log(`     ${engine}: the panel shown ${timings.map((ms) => ms.toFixed(0)).join(', ')}` +
      ` ms after each pass's end, the CPU throttled ${THROTTLE} times`);
    if (timings.some((ms) => ms > WITHIN_MS)) {
      throw new Error(`the panel came ${timings.map(Math.round)} ms after the passes' ends`);
    }
  }
  const shown = await typicalNight(page);
  if (shown.sideways) {
    throw new Error('the page scrolls sideways with the panel open');
  }
  await page.evaluate(() => {
    document.querySelector('#tonight .tonight-figure').scrollIntoView();
    return true;
  });
  await page.shot(path.join(shots, `${engine}-tonight_phone.png`));
  if (page.problems.length > 0) {
    throw new Error(page.problems.join('\n  '));
  }
}

fs.mkdirSync(shots, { recursive: true });
const sizes = {
  desktop: { width: 1000, height: 1000 },
  phone: engine === 'webkit' ? { width: 360, height: 740 }
    : { width: 360, height: 740, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
};
runInEngine({ engine, siteDir, name: 'tonight', what: 'tonight', seconds: 180 }, async (open) => {
  for (const [name, check] of [['desktop', desktop], ['phone', phone]]) {
    const page = await open(sizes[name]);
    const started = Date.now();
    await check(page);
    console.log(`ok   ${engine} tonight ${name} (${Date.now() - started} ms)`);
    await page.close(); // WebKitGTK's driver keeps one session at a time
  }
}).catch((error) => {
  console.error(`tonight test (${engine}): ${error.stack || error}`);
  process.exit(1);
});
