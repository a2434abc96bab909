// The page in a real browser: headless chromium (Debian's, or the one named by CHROMIUM)
// driven by puppeteer-core against the site served on 127.0.0.1 by a server that this test
// starts and stops by its own process id. Each test saves a screenshot in build/web-test/.
//
//   node web/tests/browser_test.js SITE_DIR REFERENCE_DIR
//
// REFERENCE_DIR holds the native program's screens (reference_screen.py), each taken before the
// last answer: typical.json for the typical pass, bad_input.json and fault.json for the passes
// of web/tests/bad_input.in and fault.in.
'use strict';

const fs = require('fs');
const path = require('path');
const { startServer, launch } = require('./harness');

const [siteDir, referenceDir] = process.argv.slice(2);
const root = path.resolve(__dirname, '..', '..');
const shots = path.join(root, 'build', 'web-test');
const TOTAL_SECONDS = 240;
const STEP_TIMEOUT_MS = 10000;

const failures = [];
let server = null;
let browser = null;

function stopAll() {
  if (server) {
    server.stop();
  }
}

const deadline = setTimeout(() => {
  console.error(`browser tests: not done after ${TOTAL_SECONDS} s`);
  stopAll();
  if (browser) {
    browser.process()?.kill('SIGKILL');
  }
  process.exit(1);
}, TOTAL_SECONDS * 1000);

// ---- One page, watched: requests to another origin and console errors fail the test ----

async function openPage(origin, name, { viewport, expectErrors } = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const problems = [];
  await page.setViewport(viewport || { width: 1000, height: 800 });
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    const url = request.url();
    if (!url.startsWith(`${origin}/`) && !url.startsWith('data:')) {
      problems.push(`a request to another origin: ${url}`);
      request.abort();
      return;
    }
    if (page.missing && url.endsWith(page.missing)) {
      request.respond({ status: 404, contentType: 'text/plain', body: 'missing' });
      return;
    }
    request.continue();
  });
  page.on('console', (message) => {
    if (message.type() === 'error' && !expectErrors) {
      problems.push(`console error: ${message.text()}`);
    }
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.testName = name;
  page.problems = problems;
  page.context = context;
  return page;
}

async function waitFor(page, condition, what, ...args) {
  try {
    await page.waitForFunction(condition, { timeout: STEP_TIMEOUT_MS, polling: 20 }, ...args);
  } catch (error) {
    throw new Error(`timed out waiting for ${what}`);
  }
}

const waitingForLine = (page) =>
  waitFor(page, () => window.varnoskPage.waiting(), 'the program to ask');

const screenOf = (page) =>
  page.evaluate(() => {
    const names = ['black', 'red', 'green', 'brown', 'blue', 'magenta', 'cyan', 'white'];
    const buffer = window.varnoskPage.terminal.buffer.active;
    const rows = [];
    for (let y = 0; y < 25; y += 1) {
      const line = buffer.getLine(buffer.viewportY + y);
      let text = '';
      const colours = [];
      for (let x = 0; x < 80; x += 1) {
        const cell = line.getCell(x);
        text += cell.getChars() || ' ';
        if (cell.isFgDefault()) {
          colours.push('default');
        } else {
          const colour = cell.getFgColor();
          colours.push(colour < 8 ? names[colour] : `bright${names[colour - 8]}`);
        }
      }
      rows.push({ text, colours });
    }
    return { rows, cursor: [buffer.cursorX, buffer.cursorY] };
  });

// Waits until the line above the cursor (the question just asked) matches the pattern.
const askedNext = (page, pattern, what) =>
  waitFor(
    page,
    (source) => {
      const buffer = window.varnoskPage.terminal.buffer.active;
      return new RegExp(source).test(buffer.getLine(buffer.cursorY - 1).translateToString());
    },
    what,
    pattern
  );

const screenText = async (page) => (await screenOf(page)).rows.map((row) => row.text).join('\n');

// Waits until the screen's text matches the pattern: the terminal draws what it was given in a
// task of its own, so what the program wrote may not be on the screen at once. Throws the
// message with the screen as it is when it never comes.
async function screenShows(page, pattern, message) {
  try {
    await waitFor(page, (source, flags) => {
      const buffer = window.varnoskPage.terminal.buffer.active;
      const rows = [];
      for (let y = 0; y < 25; y += 1) {
        rows.push(buffer.getLine(buffer.viewportY + y).translateToString());
      }
      return new RegExp(source, flags).test(rows.join('\n'));
    }, message, pattern.source, pattern.flags);
  } catch (error) {
    throw new Error(`${message}:\n${await screenText(page)}`);
  }
}

function compareScreens(shown, reference) {
  const differences = [];
  for (let y = 0; y < 25; y += 1) {
    const a = shown.rows[y];
    const b = reference.rows[y];
    if (a.text !== b.text) {
      differences.push(`row ${y}: "${a.text.trimEnd()}" where the terminal shows "${b.text.trimEnd()}"`);
    }
    for (let x = 0; x < 80; x += 1) {
      if (a.colours[x] !== b.colours[x]) {
        differences.push(`row ${y} column ${x}: ${a.colours[x]}, not ${b.colours[x]}`);
        break;
      }
    }
  }
  if (shown.cursor.join() !== reference.cursor.join()) {
    differences.push(`the cursor at ${shown.cursor}, not ${reference.cursor}`);
  }
  return differences;
}

async function control(page, key) {
  await page.keyboard.down('Control');
  await page.keyboard.press(key);
  await page.keyboard.up('Control');
}

// Types each answer key by key, each once the program waits for it.
async function typeAnswers(page, answers) {
  for (const answer of answers) {
    await waitingForLine(page);
    await page.keyboard.type(answer, { delay: 5 });
    await page.keyboard.press('Enter');
  }
}

const readLines = (file) => fs.readFileSync(file, 'utf8').replace(/\n$/, '').split('\n');
const typical = readLines(path.join(root, 'tests', 'transcripts', 'typical_pass.in'));
const badInput = readLines(path.join(referenceDir, 'bad_input.in'));
const fault = readLines(path.join(referenceDir, 'fault.in'));

const runEnded = (page, status) =>
  waitFor(
    page,
    (wanted) => !window.varnoskPage.running && window.varnoskPage.lastStatus === wanted,
    `the run to end with status ${status}`,
    status
  );

// Types a pass key by key up to its last answer: the screen must then be the native program's,
// cell by cell. The last answer ends the run.
async function passLikeTheTerminal(page, origin, answers, name) {
  await page.goto(`${origin}/index.html`);
  await typeAnswers(page, answers.slice(0, -1));
  await waitingForLine(page);
  const reference = JSON.parse(fs.readFileSync(path.join(referenceDir, `${name}.json`), 'utf8'));
  const differences = compareScreens(await screenOf(page), reference);
  if (differences.length > 0) {
    throw new Error(`the screen differs from the terminal's:\n  ${differences.slice(0, 8).join('\n  ')}`);
  }
  await page.screenshot({ path: path.join(shots, `${page.testName}.png`) });
  await page.keyboard.type(answers[answers.length - 1]);
  await page.keyboard.press('Enter');
  await runEnded(page, 0);
}

const tests = {
  async typical_pass(page, origin) {
    await passLikeTheTerminal(page, origin, typical, 'typical');
    await screenShows(page, /^The run has ended \(exit status 0\)\. Press Enter/,
      "the screen is not cleared with the end's line at its top");
  },

  // An empty line, a number too large, then letters at the last question, where the reading
  // fails and the run ends as it does natively.
  async bad_input(page, origin) {
    await passLikeTheTerminal(page, origin, badInput, 'bad_input');
  },

  // No planet chosen: the arithmetic fault's report on standard error, shown as a terminal
  // shows it.
  async fault_report(page, origin) {
    await passLikeTheTerminal(page, origin, fault, 'fault');
  },

  async earlier_answer_and_reload(page, origin) {
    await page.goto(`${origin}/index.html`);
    await page.evaluate(() => window.localStorage.clear());
    await page.reload();
    await typeAnswers(page, ['21 30', '-5']);
    await page.reload(); // the answers stay in the browser's storage
    await typeAnswers(page, ['7 15']);
    await waitingForLine(page);
    await page.keyboard.press('ArrowUp'); // the time zone's earlier answer, not the time's
    await screenShows(page, /enter time zone in hours\s*\n-5\s*$/m,
      'Up did not bring back the earlier time zone');
    await page.keyboard.press('Enter');
    await askedNext(page, 'enter year', 'the next question');
    // Editing the line typed: Left, Backspace, Home, a key in the middle, End.
    await page.keyboard.type('9x97');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Home');
    await page.keyboard.type('1');
    await page.keyboard.press('End');
    await page.keyboard.press('Enter');
    await askedNext(page, 'enter month', 'the month question after the edited year');
    let text = await screenText(page);
    if (!/^1997\s*$/m.test(text)) {
      throw new Error(`the edited line is not 1997:\n${text}`);
    }
    await page.keyboard.type('garbage');
    await control(page, 'KeyU');
    await page.keyboard.type('6');
    await page.keyboard.press('Enter');
    await askedNext(page, 'enter day', 'the day question after Ctrl-U');
    await page.screenshot({ path: path.join(shots, 'earlier_answer_and_reload.png') });
    // Forgotten, the answers are gone for good, a reload included.
    await page.click('#forget');
    await page.reload();
    await typeAnswers(page, ['7 15']);
    await waitingForLine(page);
    await page.keyboard.press('ArrowUp');
    text = await screenText(page);
    if (!/enter time zone in hours\s*\n\s*$/m.test(text)) {
      throw new Error(`an answer is still recalled after forgetting:\n${text}`);
    }
  },

  async break_key_then_new_run(page, origin) {
    await page.goto(`${origin}/index.html`);
    await typeAnswers(page, ['22 0']);
    await waitingForLine(page);
    await page.keyboard.type('-5');
    await control(page, 'KeyC');
    await runEnded(page, 130);
    await screenShows(page, /-5\^C\s*\nThe run has ended \(exit status 130\)/,
      "Ctrl-C did not end the run as a terminal's break key");
    await page.screenshot({ path: path.join(shots, 'break_key.png') });
    await page.keyboard.press('Enter');
    await waitFor(page, () => window.varnoskPage.runs === 2 && window.varnoskPage.waiting(),
      'a new run');
    await screenShows(page, /enter local time in hours,mins/,
      'the new run does not ask the first question');
    await page.screenshot({ path: path.join(shots, 'new_run.png') });
  },

  async pasted_script(page, origin) {
    await page.goto(`${origin}/index.html`);
    await waitingForLine(page);
    // A long answer first (the hour, read as far as it goes), then the whole typical pass.
    const script = `${'1'.repeat(100000)}\n${typical.join('\n')}\n`;
    await page.evaluate((text) => window.varnoskPage.terminal.paste(text), script);
    await waitFor(page, () => !window.varnoskPage.running || window.varnoskPage.waiting(),
      'the pasted answers to be taken');
    await page.screenshot({ path: path.join(shots, 'pasted_script.png') });
    const state = await page.evaluate(() => ({
      running: window.varnoskPage.running, status: window.varnoskPage.lastStatus,
    }));
    if (state.running || state.status !== 0) {
      throw new Error(`the pasted script did not end the run: ${JSON.stringify(state)}`);
    }
  },

  async phone(page, origin) {
    await page.goto(`${origin}/index.html`);
    await waitingForLine(page);
    const widths = await page.evaluate(() => ({
      page: document.documentElement.scrollWidth,
      terminal: document.querySelector('.xterm-screen').getBoundingClientRect().width,
    }));
    if (widths.page > 390 || widths.terminal > 390) {
      throw new Error(`the page is wider than the phone: ${JSON.stringify(widths)}`);
    }
    await page.tap('#terminal');
    // The on-screen keyboard sends text input, not key presses.
    for (const character of '22 0') {
      await page.keyboard.sendCharacter(character);
    }
    await page.keyboard.press('Enter');
    await askedNext(page, 'enter time zone', 'the time zone question after the typed time');
    await page.screenshot({ path: path.join(shots, 'phone.png') });
  },

  async missing_program(page, origin) {
    page.missing = '/varnosk.wasm';
    await page.goto(`${origin}/index.html`);
    await waitFor(page, () => window.varnoskPage.failure !== null, 'the failure to be told');
    const said = await page.$eval('#status', (element) => element.textContent);
    if (!/^varnosk could not be loaded: the file varnosk\.wasm is missing \(HTTP 404\)\.$/.test(said)) {
      throw new Error(`the page says: "${said}"`);
    }
    await page.screenshot({ path: path.join(shots, 'missing_program.png') });
  },
};

const options = {
  phone: { viewport: { width: 390, height: 844, isMobile: true, hasTouch: true,
    deviceScaleFactor: 2 } },
  missing_program: { expectErrors: true }, // the browser reports the failed fetch itself
};

(async () => {
  fs.mkdirSync(shots, { recursive: true });
  for (const stale of fs.readdirSync(shots).filter((name) => name.endsWith('.failed.png'))) {
    fs.rmSync(path.join(shots, stale));
  }
  server = await startServer(siteDir);
  const { origin } = server;
  browser = await launch();
  for (const [name, test] of Object.entries(tests)) {
    const page = await openPage(origin, name, options[name]);
    const started = Date.now();
    try {
      await test(page, origin);
      if (page.problems.length > 0) {
        throw new Error(page.problems.join('\n  '));
      }
      console.log(`ok   ${name} (${Date.now() - started} ms)`);
    } catch (error) {
      failures.push(name);
      console.log(`FAIL ${name}: ${error.message}`);
      await page.screenshot({ path: path.join(shots, `${name}.failed.png`) }).catch(() => {});
    }
    await page.context.close();
  }
  await browser.close();
  stopAll();
  clearTimeout(deadline);
  console.log(failures.length === 0 ? 'browser tests: all passed'
    : `browser tests: ${failures.length} failed: ${failures.join(', ')}`);
  process.exit(failures.length === 0 ? 0 : 1);
})().catch((error) => {
  console.error(`browser tests: ${error.stack || error}`);
  stopAll();
  process.exit(1);
});
