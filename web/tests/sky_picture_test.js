// Where to look, in a real browser: after the typical pass the picture's text alternative and
// its marks give the altitude and azimuth of the native program's record of the same pass; the
// next pass hides it while it runs, a pass ended by a fault shows none, and so does a new run
// whose pass faults (web/tests/fault.in). axe-core finds nothing with the picture shown in the
// day palette; in night vision every colour of the picture is red or black. Screenshots in
// build/web-test/ENGINE-sky_picture_day.png and ENGINE-sky_picture_night.png.
//
//   node web/tests/sky_picture_test.js chromium|firefox SITE_DIR NATIVE_PROGRAM
//   xvfb-run -a node web/tests/sky_picture_test.js webkit SITE_DIR NATIVE_PROGRAM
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
const readLines = (file) => fs.readFileSync(file, 'utf8').replace(/\n$/, '').split('\n');
const typical = readLines(path.join(root, 'tests', 'transcripts', 'typical_pass.in'));
const fault = readLines(path.join(__dirname, 'fault.in'));

// The altitude and azimuth of the typical pass as the native program records them, in the
// digits that its transcript prints.
function nativeDirection() {
  const record = childProcess.execFileSync(nativeProgram, ['--json'],
    { input: `${typical.join('\n')}\n`, encoding: 'utf8' }).split('\n')[0];
  const field = (name) => new RegExp(`"${name}":(-?[0-9.]+)[,}]`).exec(record)[1];
  return { altitude: field('altitude_degrees'), azimuth: field('azimuth_degrees') };
}

const until = (page, script, what, ...args) =>
  poll(() => page.evaluate(script, ...args), what, STEP_MS);

const waiting = (page) =>
  until(page, () => !!window.varnoskPage && window.varnoskPage.waiting(), 'the program to ask');

async function answer(page, answers) {
  for (const line of answers) {
    await waiting(page);
    await page.typeLine(line);
  }
  await waiting(page);
}

const screenHas = (page, text) => until(page, (wanted) => {
  const buffer = window.varnoskPage.terminal.buffer.active;
  for (let y = 0; y < buffer.length; y += 1) {
    if (buffer.getLine(y).translateToString().includes(wanted)) {
      return true;
    }
  }
  return false;
}, `"${text}" on the screen`, text);

// What the page shows of the picture: whether it is shown, its text alternative, and the
// bearings of its two marks as drawn (the compass's clockwise from up, the side view's upward
// from the horizon), in degrees.
const picture = (page) => page.evaluate(() => {
  const figure = document.getElementById('sky-picture');
  const svg = figure.querySelector('svg');
  if (figure.hidden || !svg) {
    return { shown: !figure.hidden && figure.getBoundingClientRect().height > 0 };
  }
  // In the picture's own units, the shapes without their strokes.
  const centre = (element) => {
    const box = element.getBBox();
    return [box.x + box.width / 2, box.y + box.height / 2];
  };
  const [cx, cy] = centre(svg.querySelector('circle.sky-frame'));
  const [ax, ay] = centre(svg.querySelector('[data-mark=azimuth]'));
  const arc = svg.querySelectorAll('path.sky-frame')[0].getBBox();
  const [sx, sy] = [arc.x, arc.y + arc.height / 2];
  const [hx, hy] = centre(svg.querySelector('[data-mark=altitude]'));
  const degrees = (radians) => (radians * 180) / Math.PI;
  return {
    shown: figure.getBoundingClientRect().height > 0,
    label: svg.getAttribute('aria-label'),
    role: svg.getAttribute('role'),
    bearing: (degrees(Math.atan2(ax - cx, cy - ay)) + 360) % 360,
    elevation: degrees(Math.atan2(sy - hy, hx - sx)),
  };
});

async function check(page) {
  const want = nativeDirection();
  await page.open();
  await waiting(page);
  if ((await picture(page)).shown) {
    throw new Error('the picture is shown before a pass has ended');
  }
  await answer(page, typical.slice(0, -1));
  const shown = await picture(page);
  // The typical pass points north-east and below the horizon, as its record says.
  const azimuth = Number(want.azimuth);
  const altitude = Number(want.altitude);
  if (!(azimuth > 0 && azimuth < 90 && altitude < 0)) {
    throw new Error(`the record is not the typical pass's: ${JSON.stringify(want)}`);
  }
  // Neither of its digits is near a tie at the tenths.
  const tenths = (digits) => Math.abs(Number(digits)).toFixed(1);
  // In the program's words: the compass point of its azimuth, then the two angles.
  const sentence = `north-east, azimuth ${tenths(want.azimuth)}°, ${tenths(want.altitude)}° ` +
    'below the horizon';
  if (!shown.shown || shown.role !== 'img' || shown.label !== sentence) {
    throw new Error(`the picture says ${JSON.stringify(shown)}, not "${sentence}" ` +
      `(the record: ${JSON.stringify(want)})`);
  }
  // The marks as drawn, to within what the rounding of their places to 0.01 is worth.
  if (Math.abs(shown.bearing - azimuth) > 0.1 || Math.abs(shown.elevation - altitude) > 0.1) {
    throw new Error(`the marks point at ${shown.bearing.toFixed(1)}° and ` +
      `${shown.elevation.toFixed(1)}°, not ${want.azimuth} and ${want.altitude}`);
  }
  await axe(page, 'the picture shown');
  const scrolled = () => {
    document.getElementById('sky-picture').scrollIntoView({ block: 'end' });
    return true;
  };
  await page.evaluate(scrolled);
  await page.shot(path.join(shots, `${engine}-sky_picture_day.png`));
  await page.click('#night-vision');
  const stray = await notRed(page, '#sky-picture svg, #sky-picture svg *');
  await page.evaluate(scrolled);
  await page.shot(path.join(shots, `${engine}-sky_picture_night.png`));
  await page.click('#night-vision');
  await page.evaluate(() => {
    window.varnoskPage.terminal.focus(); // the keys go to the terminal again
    return true;
  });
  if (stray.length > 0) {
    throw new Error(`in night vision the picture paints ${stray.slice(0, 4).join('; ')}`);
  }
  // Another pass: no direction while it runs, none when its latitude's read faults.
  await page.typeLine('1');
  await waiting(page);
  if ((await picture(page)).shown) {
    throw new Error('the last pass\'s direction is still shown while the next one runs');
  }
  await answer(page, [...typical.slice(0, 8), '2e4932']);
  await screenHas(page, 'arithmetic fault: overflow');
  if ((await picture(page)).shown) {
    throw new Error('a direction is shown after a pass ended by a fault');
  }
  // A new run whose first pass faults before either is computed.
  await page.typeLine('2');
  await until(page, () => !window.varnoskPage.running, 'the run to end');
  await page.typeLine('');
  await until(page, () => window.varnoskPage.runs === 2, 'a new run');
  await answer(page, fault.slice(0, -1));
  await screenHas(page, 'no planet has been chosen');
  if ((await picture(page)).shown) {
    throw new Error('a direction is shown after the fault pass');
  }
  if (page.problems.length > 0) {
    throw new Error(page.problems.join('\n  '));
  }
}

fs.mkdirSync(shots, { recursive: true });
runInEngine({ engine, siteDir, name: 'sky_picture', what: 'where to look', seconds: 120 },
  async (open) => {
    const page = await open({ width: 1000, height: 1000 });
    const started = Date.now();
    await check(page);
    console.log(`ok   ${engine} sky_picture (${Date.now() - started} ms): the typical pass's ` +
      'direction as its record says, none after a fault, 0 axe-core violations, red at night');
  }).catch((error) => {
  console.error(`sky picture test (${engine}): ${error.stack || error}`);
  process.exit(1);
});
