// The figures of the browser build (a benchmark, not a test: it prints, and fails only when a
// run goes wrong): the site's size, raw and compressed; the mixed passes a second of the wasm
// program under node beside the native program; in headless chromium, the time from opening
// the page to the banner and from the last Enter of each answer to the program's answer, then
// the same with the CPU throttled four times; each engine's time to the banner.
//
//   xvfb-run -a node web/tests/bench.js SITE_DIR NATIVE_PROGRAM
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const os = require('os');
const zlib = require('zlib');
const { startServer, launch, startWebKit } = require('./harness');

const [siteDir, nativeProgram] = process.argv.slice(2);
const root = path.resolve(__dirname, '..', '..');
const MIXED_PASSES = 50000;
const ROUNDS = 5;
const PAGE_OPENINGS = 5;
const THROTTLE = 4;

function filesUnder(folder) {
  return fs.readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(folder, entry.name);
    return entry.isDirectory() ? filesUnder(full) : [full];
  });
}

function sizes() {
  let raw = 0;
  let compressed = 0;
  const rows = [];
  for (const file of filesUnder(siteDir)) {
    const bytes = fs.readFileSync(file);
    const packed = zlib.gzipSync(bytes, { level: 9 }).length;
    raw += bytes.length;
    compressed += packed;
    rows.push(`   ${path.relative(siteDir, file)}: ${bytes.length} bytes, ${packed} compressed`);
  }
  console.log('== the site (gzip -9 each file)');
  console.log(rows.join('\n'));
  console.log(`   in all: ${(raw / 1024).toFixed(0)} KiB, ${(compressed / 1024).toFixed(0)} KiB` +
    ' compressed (at most 1.5 MB and 500 KB)');
}

// The fastest of several runs of a command on the same input, in ms.
function fastestRun(command, args, input) {
  let fastest = Infinity;
  for (let round = 0; round < ROUNDS; round += 1) {
    const started = process.hrtime.bigint();
    const done = childProcess.spawnSync(command, args, { input, maxBuffer: 1 << 30 });
    const elapsed = Number(process.hrtime.bigint() - started) / 1e6;
    if (done.status !== 0) {
      throw new Error(`${command} failed with status ${done.status}`);
    }
    fastest = Math.min(fastest, elapsed);
  }
  return fastest;
}

function passesUnderNode() {
  const input = childProcess.execFileSync('python3', ['-c',
    `import sys; sys.path.insert(0, ${JSON.stringify(path.join(root, 'scripts'))}); ` +
    `import bench; sys.stdout.write(bench.mixed_passes(${MIXED_PASSES}))`], { maxBuffer: 1 << 30 });
  const node = fastestRun('node', ['--no-experimental-fetch',
    path.join(root, 'web', 'node_launcher.js'), path.join(siteDir, 'varnosk.js')], input);
  const native = fastestRun(nativeProgram, [], input);
  console.log(`== ${MIXED_PASSES} mixed passes in plain mode, fastest of ${ROUNDS} (start-up included)`);
  console.log(`   wasm under node: ${node.toFixed(0)} ms, ${(MIXED_PASSES / (node / 1000)).toFixed(0)}` +
    ' passes/s (at least 30,000)');
  console.log(`   native x87: ${native.toFixed(0)} ms, ${(MIXED_PASSES / (native / 1000)).toFixed(0)}` +
    ' passes/s');
}

const typical = fs.readFileSync(path.join(root, 'tests', 'transcripts', 'typical_pass.in'),
  'utf8').trim().split('\n');
const list = (values) => values.map((value) => value.toFixed(1)).join(', ');

// Openings of the page in chromium, each in a fresh browser context (nothing cached), the CPU
// slowed down throttle times (1: not at all): the time from opening to the banner, and for each
// answer of the typical pass typed key by key, from its Enter to the program's answer written
// and its next read, and to the terminal's having taken the answer in.
async function chromiumOpenings(browser, origin, throttle) {
  const banners = [];
  let answers = [];
  for (let opening = 0; opening < PAGE_OPENINGS; opening += 1) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    if (throttle > 1) {
      await page.emulateCPUThrottling(throttle);
    }
    await page.goto(`${origin}/index.html`);
    await page.waitForFunction(() => performance.getEntriesByName('varnosk-banner')[0]?.startTime, { polling: 10 });
    banners.push(await page.evaluate(() => performance.getEntriesByName('varnosk-banner')[0]?.startTime));
    for (const answer of typical.slice(0, -1)) {
      await page.waitForFunction(() => window.varnoskPage.waiting(), { polling: 10 });
      await page.keyboard.type(answer);
      await page.keyboard.press('Enter');
    }
    await page.waitForFunction(() => window.varnoskPage.waiting(), { polling: 10 });
    await page.waitForFunction(
      (count) => performance.getEntriesByName('varnosk-answer-shown').length === count,
      { polling: 10 }, typical.length - 1);
    answers = answers.concat(await page.evaluate(() => {
      const shown = performance.getEntriesByName('varnosk-answer-shown');
      return performance.getEntriesByName('varnosk-answer-computed')
        .map((computed, at) => ({ program: computed.duration, shown: shown[at].duration }));
    }));
    await context.close();
  }
  return {
    banners,
    program: Math.max(...answers.map((timing) => timing.program)),
    shown: Math.max(...answers.map((timing) => timing.shown)),
  };
}

async function inChromium(origin) {
  const browser = await launch('chromium');
  try {
    const plain = await chromiumOpenings(browser, origin, 1);
    console.log(`== in headless chromium, ${PAGE_OPENINGS} openings of the page from 127.0.0.1`);
    console.log(`   banner shown after ${list(plain.banners)} ms (within 1000)`);
    console.log('   each answer of the typical pass, from its Enter: the program\'s answer written' +
      ` and waiting again at most ${plain.program.toFixed(2)} ms, taken in by the terminal at` +
      ` most ${plain.shown.toFixed(2)} ms (within 5)`);
    const slow = await chromiumOpenings(browser, origin, THROTTLE);
    console.log(`== the same with the CPU throttled ${THROTTLE} times (a mid-range phone)`);
    console.log(`   banner shown after ${list(slow.banners)} ms (within 1500)`);
    console.log(`   each answer: written and waiting again at most ${slow.program.toFixed(2)} ms` +
      ` (within 20), taken in by the terminal at most ${slow.shown.toFixed(2)} ms`);
    // What carries over from one machine's load to another's: throttled against unthrottled in
    // the same run.
    const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
    console.log(`   throttled against unthrottled, in this run: the banner ` +
      `${(median(slow.banners) / median(plain.banners)).toFixed(1)} times as late (medians), an` +
      ` answer ${(slow.program / plain.program).toFixed(1)} times as long (the slowest); load` +
      ` average ${os.loadavg()[0].toFixed(1)} on ${os.cpus().length} cores`);
    return plain.banners;
  } finally {
    await browser.close();
  }
}

// Tonight's panel in chromium: from each pass's end until the panel shows its night, the panel
// open from the start (PAGE_OPENINGS passes), and from opening it after a first pass; each at
// the CPU's speed and throttled THROTTLE times.
async function tonightPanel(origin) {
  const browser = await launch('chromium');
  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  try {
    for (const throttle of [1, THROTTLE]) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.emulateCPUThrottling(throttle);
      await page.goto(`${origin}/index.html`);
      const pass = async (first) => {
        for (const answer of [...(first ? [] : ['1']), ...typical.slice(0, -1)]) {
          await page.waitForFunction(() => window.varnoskPage.waiting(), { polling: 10 });
          await page.keyboard.type(answer);
          await page.keyboard.press('Enter');
        }
      };
      const shown = (count) => page.waitForFunction((n) => window.varnoskPage.tonight.timings
        .length === n, { polling: 10 }, count);
      await page.waitForFunction(() => window.varnoskPage.waiting(), { polling: 10 });
      await pass(true);
      await page.click('#tonight summary');
      await shown(1);
      await page.evaluate(() => window.varnoskPage.terminal.focus());
      for (let count = 2; count <= PAGE_OPENINGS + 1; count += 1) {
        await pass(false);
        await shown(count);
      }
      const [opened, ...passes] = await page.evaluate(() => window.varnoskPage.tonight.timings);
      const parts = await page.evaluate(() =>
        [window.varnoskPage.tonight.replayMs, window.varnoskPage.tonight.computeMs]);
      console.log(`== Tonight's panel in chromium, the CPU ${throttle > 1
        ? `throttled ${throttle} times` : 'unthrottled'}`);
      console.log(`   opened after a pass: shown ${opened.toFixed(1)} ms after the opening`);
      console.log(`   open, ${passes.length} passes: shown ${list(passes)} ms after each pass's end` +
        ` (median ${median(passes).toFixed(1)}; within 300 at ${THROTTLE} times); the last: its` +
        ` lines run again ${parts[0].toFixed(1)} ms, its night computed ${parts[1].toFixed(1)} ms;` +
        ` load average ${os.loadavg()[0].toFixed(1)}`);
      await context.close();
    }
  } finally {
    await browser.close();
  }
}

// Each engine's time from opening the page to the banner, PAGE_OPENINGS fresh openings:
// firefox through puppeteer over WebDriver BiDi (a fresh browser context each), WebKitGTK
// through its WebDriver (a fresh browser each; run under xvfb-run).
async function firefoxBanners(origin) {
  const browser = await launch('firefox');
  try {
    const banners = [];
    for (let opening = 0; opening < PAGE_OPENINGS; opening += 1) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.goto(`${origin}/index.html`);
      await page.waitForFunction(() => performance.getEntriesByName('varnosk-banner')[0]?.startTime, { polling: 10 });
      banners.push(await page.evaluate(() => performance.getEntriesByName('varnosk-banner')[0]?.startTime));
      await context.close();
    }
    return banners;
  } finally {
    await browser.close();
  }
}

async function webkitBanners(origin) {
  const webkit = await startWebKit();
  try {
    const banners = [];
    for (let opening = 0; opening < PAGE_OPENINGS; opening += 1) {
      const driver = await webkit.session();
      try {
        await driver.get(`${origin}/index.html`);
        const deadline = Date.now() + 10000;
        let banner = null;
        while (!banner && Date.now() < deadline) {
          banner = await driver.executeScript(
            "const mark = performance.getEntriesByName('varnosk-banner')[0]; return mark ? mark.startTime : null");
          if (!banner) {
            await new Promise((resolve) => setTimeout(resolve, 10));
          }
        }
        if (!banner) {
          throw new Error('webkit: no banner within 10 s');
        }
        banners.push(banner);
      } finally {
        await driver.quit();
      }
    }
    return banners;
  } finally {
    webkit.stop();
  }
}

async function inTheBrowser() {
  const server = await startServer(siteDir);
  const { origin } = server;
  try {
    const chromium = await inChromium(origin);
    await tonightPanel(origin);
    const firefox = await firefoxBanners(origin);
    const webkit = process.env.DISPLAY ? await webkitBanners(origin) : null;
    console.log(`== each engine, ${PAGE_OPENINGS} fresh openings: from opening to the banner`);
    console.log(`   chromium: ${list(chromium)} ms`);
    console.log(`   firefox: ${list(firefox)} ms`);
    console.log(webkit ? `   WebKitGTK: ${list(webkit)} ms`
      : '   WebKitGTK: not measured (no display: run under xvfb-run)');
  } finally {
    server.stop();
  }
}

(async () => {
  sizes();
  passesUnderNode();
  await inTheBrowser();
})().catch((error) => {
  console.error(`bench: ${error.stack || error}`);
  process.exit(1);
});
