// The page in a real browser: headless chromium or firefox (Debian's, or those named by
// CHROMIUM and FIREFOX) driven by puppeteer-core against the site served on 127.0.0.1 by a
// server that this test starts and stops by its own process id; every request for another host
// goes to a trap that refuses it, and the test fails if any came. Each test saves a screenshot
// in build/web-test/ENGINE-NAME.png. Touch and the accessibility tree are chromium's only.
//
//   node web/tests/browser_test.js chromium|firefox SITE_DIR REFERENCE_DIR NATIVE_PROGRAM
//
// REFERENCE_DIR holds the native program's screens (reference_screen.py), each taken before the
// last answer: typical.json for the typical pass, bad_input.json and fault.json for the passes
// of web/tests/bad_input.in and fault.in. NATIVE_PROGRAM is the native x87 build that the
// generated dialogues (VARNOSK_BROWSER_DIALOGUES of them, 1000 by default) are compared with.
'use strict';

const fs = require('fs');
const path = require('path');
const {
  startServer, startSwitchableServer, startTrap, launch, scratchSite, rebuildScratch,
  nativeDialogues, readScreen, runTests, waitInPage, updateServiceWorker,
} = require('./harness');
const { runPageCases, storeAnswers, typeKeys, lineShown } = require('./line_cases');

const [engine, siteDir, referenceDir, nativeProgram] = process.argv.slice(2);
const chromium = engine === 'chromium';
const DIALOGUES = Number(process.env.VARNOSK_BROWSER_DIALOGUES || 1000);
const root = path.resolve(__dirname, '..', '..');
const shots = path.join(root, 'build', 'web-test');
const TOTAL_SECONDS = 240;
const STEP_TIMEOUT_MS = 10000;

const failures = [];
let server = null;
let trap = null;
let browser = null;

async function stopAll() {
  if (trap) {
    trap.stop();
  }
  if (server) {
    await server.stop();
  }
}

const deadline = setTimeout(() => {
  console.error(`browser tests (${engine}): not done after ${TOTAL_SECONDS} s`);
  stopAll();
  if (browser) {
    browser.process()?.kill('SIGKILL');
  }
  process.exit(1);
}, TOTAL_SECONDS * 1000);

// ---- One page, watched: requests to another origin and console errors fail the test ----

async function openPage(origin, name, { viewport, expectErrors } = {}, inContext = null) {
  const context = inContext || (await browser.createBrowserContext());
  const page = await context.newPage();
  const problems = [];
  await page.setViewport(viewport || { width: 1000, height: 800 });
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    const url = request.url();
    if (!url.startsWith(`${origin}/`) && !url.startsWith('data:') && !url.startsWith('blob:')) {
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
    if (message.type() === 'error' && !expectErrors && !page.expectErrors) {
      problems.push(`console error: ${message.text()}`);
    }
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.testName = `${engine}-${name}`;
  page.problems = problems;
  page.context = context;
  return page;
}

const waitFor = (page, condition, what, ...args) =>
  waitInPage(page, condition, what, STEP_TIMEOUT_MS, ...args);

const waitingForLine = (page) =>
  waitFor(page, () => window.varnoskPage.waiting(), 'the program to ask');

const screenOf = (page) => page.evaluate(readScreen);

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

const shot = (page, name) => page.screenshot({ path: path.join(shots, `${engine}-${name}.png`) });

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
// Typed ahead, every answer is typed at once after the first question, and each line waits for
// its question as in a terminal's input buffer: the screen is the same.
async function passLikeTheTerminal(page, origin, answers, name, { typedAhead = false } = {}) {
  await page.goto(`${origin}/index.html`);
  if (typedAhead) {
    await waitingForLine(page);
    for (const answer of answers.slice(0, -1)) {
      await page.keyboard.type(answer);
      await page.keyboard.press('Enter');
    }
  } else {
    await typeAnswers(page, answers.slice(0, -1));
  }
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

  // The answers typed faster than the program asks, the last one included: none is lost or
  // taken by another question, and the run ends.
  async typed_ahead(page, origin) {
    await passLikeTheTerminal(page, origin, typical, 'typical', { typedAhead: true });
    await page.goto(`${origin}/index.html`);
    await waitingForLine(page);
    await page.keyboard.type(`${typical.join('\n')}\n`);
    await runEnded(page, 0);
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
    await waitingForLine(page); // the program has taken (and filed) the last answer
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
    await shot(page, 'earlier_answer_and_reload');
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
    await shot(page, 'break_key');
    await page.keyboard.press('Enter');
    await waitFor(page, () => window.varnoskPage.runs === 2 && window.varnoskPage.waiting(),
      'a new run');
    await screenShows(page, /enter local time in hours,mins/,
      'the new run does not ask the first question');
    await shot(page, 'new_run');
    // A line typed after the end starts the next run and answers its first question, and the
    // keys after it go on.
    await control(page, 'KeyC');
    await runEnded(page, 130);
    await page.keyboard.type('22 0');
    await page.keyboard.press('Enter');
    await page.keyboard.type('-5');
    await page.keyboard.press('Enter');
    await waitFor(page, () => window.varnoskPage.runs === 3 &&
      window.varnoskPage.lines.join('|') === '22 0|-5' && window.varnoskPage.waiting(),
    'the lines typed after the end to answer the next run\'s questions');
    await screenShows(page, /enter year/, 'the lines typed after the end were not taken');
  },

  // Every key case of tests/editing/line_cases.txt at the page's terminal, typed as xterm.js
  // sends the keys: the line and the cursor on the screen as the line model leaves them.
  async line_cases(page, origin) {
    await runPageCases({
      open: async () => {
        await page.goto(`${origin}/index.html`);
        await waitingForLine(page);
      },
      answers: async (answers) => {
        await page.evaluate(storeAnswers, answers);
        await page.reload();
        await waitingForLine(page);
      },
      keys: (keys) => page.evaluate(typeKeys, keys),
      ended: (what) => waitFor(page, () => !window.varnoskPage.running &&
        window.varnoskPage.lastStatus === 0, what),
      shown: (what, ...args) => waitFor(page, lineShown, what, ...args),
      screen: () => screenText(page),
    });
  },

  async pasted_script(page, origin) {
    await page.goto(`${origin}/index.html`);
    await waitingForLine(page);
    // A long answer first (the hour, read as far as it goes), then the whole typical pass.
    const script = `${'1'.repeat(100000)}\n${typical.join('\n')}\n`;
    await page.evaluate((text) => window.varnoskPage.terminal.paste(text), script);
    await waitFor(page, () => !window.varnoskPage.running || window.varnoskPage.waiting(),
      'the pasted answers to be taken');
    await shot(page, 'pasted_script');
    const state = await page.evaluate(() => ({
      running: window.varnoskPage.running, status: window.varnoskPage.lastStatus,
    }));
    if (state.running || state.status !== 0) {
      throw new Error(`the pasted script did not end the run: ${JSON.stringify(state)}`);
    }
  },

  // A phone held upright: the terminal as wide as the phone at 13 px or more, the input's font
  // large enough that iOS does not zoom, pinch zoom allowed. (phone_test.js tries the phone's
  // sizes, the answer field and the keys.)
  async phone(page, origin) {
    await page.goto(`${origin}/index.html`);
    await waitingForLine(page);
    const measured = await measure(page);
    fits(measured, 390, 844);
    if (measured.inputFont < 16) {
      throw new Error(`the input's font is ${measured.inputFont} px, under 16`);
    }
    if (measured.font < 13) {
      throw new Error(`the font is ${measured.font} px upright`);
    }
    if (/maximum-scale|user-scalable/.test(measured.viewportMeta)) {
      throw new Error(`pinch zoom is taken away: ${measured.viewportMeta}`);
    }
    if (chromium) {
      await page.tap('#terminal');
      // The on-screen keyboard sends text input, not key presses.
      for (const character of '22 0') {
        await page.keyboard.sendCharacter(character);
      }
    } else {
      await page.click('#terminal');
      await page.keyboard.type('22 0');
    }
    await page.keyboard.press('Enter');
    await askedNext(page, 'enter time zone', 'the time zone question after the typed time');
    console.log(`     portrait 390x844: font ${measured.font} px, terminal ` +
      `${measured.box.width.toFixed(0)}x${measured.box.height.toFixed(0)} px`);
    await shot(page, 'phone');
  },

  // Turned sideways: the whole terminal on the screen, larger.
  async phone_landscape(page, origin) {
    await page.goto(`${origin}/index.html`);
    await typeAnswers(page, typical.slice(0, 4));
    await waitingForLine(page);
    await page.evaluate(() => document.getElementById('terminal').scrollIntoView());
    const measured = await measure(page);
    fits(measured, 844, 390);
    if (measured.font < 10) {
      throw new Error(`the font is ${measured.font} px sideways`);
    }
    if (measured.box.top < 0 || measured.box.bottom > 390) {
      throw new Error(`the terminal is not on the screen: ${JSON.stringify(measured.box)}`);
    }
    console.log(`     landscape 844x390: font ${measured.font} px, terminal ` +
      `${measured.box.width.toFixed(0)}x${measured.box.height.toFixed(0)} px`);
    await shot(page, 'phone_landscape');
  },

  // axe-core finds nothing on the opening screen nor at the end of the typical pass, where
  // the horizon stage's red is on the screen.
  async accessibility(page, origin) {
    await page.goto(`${origin}/index.html`);
    await waitingForLine(page);
    await page.addScriptTag({ path: require.resolve('axe-core/axe.min.js') });
    const check = async (when) => {
      const violations = await page.evaluate(async () =>
        (await window.axe.run(document)).violations.map((v) =>
          `${v.id} (${v.impact}): ${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(', ')}`));
      if (violations.length > 0) {
        throw new Error(`axe-core, ${when}:\n  ${violations.join('\n  ')}`);
      }
    };
    await check('the opening screen');
    await typeAnswers(page, typical.slice(0, -1));
    await waitingForLine(page);
    await check('the end of the typical pass');
    console.log('     axe-core: 0 violations on the opening screen and at the end of the typical pass');
  },

  // Screen-reader mode, switched on and kept: after a reload the pass's lines are in the
  // accessibility tree.
  async screen_reader(page, origin) {
    await page.goto(`${origin}/index.html`);
    await waitingForLine(page);
    await page.click('#screen-reader');
    await page.reload();
    const on = await page.$eval('#screen-reader', (box) => box.checked);
    if (!on) {
      throw new Error('the screen-reader switch is not kept');
    }
    await typeAnswers(page, typical.slice(0, 3));
    await askedNext(page, 'enter month', 'the month question');
    // The tree follows the screen as it is drawn, a frame later.
    await waitFor(page, () => /enter month/.test(
      document.querySelector('.xterm-accessibility-tree').textContent.replace(/\u00a0/g, ' ')),
      'the accessibility tree to show the screen');
    const found = await page.$eval('.xterm-accessibility-tree', (tree) =>
      Array.from(tree.children, (row) => row.textContent.replace(/\u00a0/g, ' ')).join('\n'));
    if (chromium) {
      // The rows as the browser gives them to a screen reader.
      const tree = await page.accessibility.snapshot({ interestingOnly: false });
      let rows = 0;
      const walk = (node) => {
        rows += node.role === 'listitem' ? 1 : 0;
        (node.children || []).forEach(walk);
      };
      walk(tree);
      if (rows < 25) {
        throw new Error(`the accessibility tree has ${rows} rows of the terminal`);
      }
    }
    for (const wanted of ['enter local time in hours,mins', typical[2], 'enter month']) {
      if (!found.includes(wanted)) {
        throw new Error(`"${wanted}" is not in the accessibility tree: ${JSON.stringify(found.slice(0, 400))}`);
      }
    }
    await shot(page, 'screen_reader');
  },

  // Night vision: dim red on black, kept; the program's colours by default.
  async night_vision(page, origin) {
    await page.goto(`${origin}/index.html`);
    await waitingForLine(page);
    // The colour of a question as drawn (not the cursor's cell, nor a row not drawn yet).
    const colourOf = async () => {
      const drawn = () => {
        const spans = Array.from(document.querySelectorAll('.xterm-rows span'));
        const question = spans.find((span) => /enter/.test(span.textContent)) ||
          Array.from(document.querySelectorAll('.xterm-rows > div'))
            .find((row) => /enter/.test(row.textContent));
        return question ? getComputedStyle(question).color : null;
      };
      await waitFor(page, drawn, 'a question to be drawn');
      return page.evaluate(drawn);
    };
    const before = await colourOf();
    await page.click('#night-vision');
    await page.reload();
    await typeAnswers(page, typical.slice(0, 1));
    await waitingForLine(page);
    const after = await colourOf();
    const body = await page.evaluate(() => getComputedStyle(document.body).color);
    const red = (colour) => /^rgb\(\d+, 0, 0\)$/.test(colour);
    if (red(before) || !red(after) || !red(body)) {
      throw new Error(`colours before ${before}, after ${after}, the page's text ${body}`);
    }
    await shot(page, 'night_vision');
  },

  // Storage that refuses: the pass runs, and the page says once that answers are not kept.
  async storage_refused(page, origin) {
    await page.evaluateOnNewDocument(() => {
      Storage.prototype.setItem = () => {
        throw new DOMException('full', 'QuotaExceededError');
      };
    });
    await page.goto(`${origin}/index.html`);
    await typeAnswers(page, typical);
    await runEnded(page, 0);
    const said = await page.$eval('#status', (element) => element.textContent);
    if (said.split('will not be kept').length !== 2) {
      throw new Error(`the page says: "${said}"`);
    }
  },

  async dialogues(page, origin) {
    await page.goto(`${origin}/index.html`);
    await waitingForLine(page);
    const dialogues = nativeDialogues(nativeProgram, DIALOGUES);
    const started = Date.now();
    for (let at = 0; at < dialogues.length; at += 100) {
      const batch = dialogues.slice(at, at + 100);
      const results = await page.evaluate(async (inputs) => {
        const out = [];
        for (const input of inputs) {
          out.push(await window.varnoskPage.runTranscript(input));
        }
        return out;
      }, batch.map((dialogue) => dialogue.input));
      results.forEach((got, i) => {
        const want = batch[i];
        for (const key of ['status', 'stdout', 'stderr']) {
          if (got[key] !== want[key]) {
            throw new Error(`dialogue ${at + i}: its ${key} differs from the native program's` +
              `\n  input: ${JSON.stringify(want.input)}`);
          }
        }
      });
    }
    console.log(`     ${dialogues.length} generated dialogues: the same transcripts as the native` +
      ` x87 program, in ${((Date.now() - started) / 1000).toFixed(1)} s`);
  },

  // Two tabs answering in turn: every answer of both is kept.
  async two_tabs(page, origin) {
    const other = await page.context.newPage();
    await page.goto(`${origin}/index.html`);
    await page.evaluate(() => window.localStorage.clear());
    await page.reload();
    await other.goto(`${origin}/index.html`);
    const answers = [['21 30', '22 0'], ['-5', '3'], ['1997', '2001']];
    for (const pair of answers) {
      for (const [tab, answer] of [[page, pair[0]], [other, pair[1]]]) {
        await tab.bringToFront();
        await typeAnswers(tab, [answer]);
      }
    }
    await waitingForLine(page);
    await waitingForLine(other);
    const kept = await page.evaluate(() => JSON.parse(window.localStorage.getItem('varnosk.answers')));
    const all = Object.values(kept).flat().sort();
    const wanted = answers.flat().sort();
    if (all.join() !== wanted.join()) {
      throw new Error(`the answers kept: ${JSON.stringify(kept)}`);
    }
    await other.close();
  },

  // Opened once, then offline: the service worker answers, the typical pass runs, the manual
  // and the licences open; then a new build served replaces the cached one.
  async offline_then_new_build(page) {
    const folder = scratchSite(siteDir);
    const scratch = await startSwitchableServer(folder);
    const scratchOrigin = scratch.origin;
    const offline = await openPage(scratchOrigin, 'offline', {}, page.context);
    try {
      await offline.goto(`${scratchOrigin}/index.html`);
      await waitFor(offline, async () => (await navigator.serviceWorker.ready) &&
        navigator.serviceWorker.controller !== null, 'the service worker to take over');
      scratch.offline();
      const started = Date.now();
      await offline.reload();
      await waitingForLine(offline);
      const reloadMs = Date.now() - started;
      offline.expectErrors = true; // the browser reports the server gone, for its update check
      await typeAnswers(offline, typical.slice(0, -1));
      await waitingForLine(offline);
      await shot(offline, 'offline');
      await offline.keyboard.type(typical[typical.length - 1]);
      await offline.keyboard.press('Enter');
      await runEnded(offline, 0);
      for (const [file, pattern] of [['varnosk.1.html', /VARNOSK|varnosk/], ['licences.html', /icence/]]) {
        await offline.goto(`${scratchOrigin}/${file}`);
        const text = await offline.evaluate(() => document.body.innerText);
        if (!pattern.test(text)) {
          throw new Error(`${file} does not open offline: ${text.slice(0, 200)}`);
        }
      }
      // A licence's text is fetched from the licences page rather than opened: Firefox asks for
      // a favicon.ico for a text document, and leaving it cancels that request in the service
      // worker, which Firefox reports as a page error.
      const licence = await offline.evaluate(async () =>
        (await fetch('licences/varnosk.txt')).text());
      if (!/Permission is hereby granted/.test(licence)) {
        throw new Error(`licences/varnosk.txt is not there offline: ${licence.slice(0, 200)}`);
      }
      // A new build on the same address.
      rebuildScratch(folder, 'second');
      scratch.online();
      await offline.goto(`${scratchOrigin}/index.html`);
      const { names, checks } = await offline.evaluate(updateServiceWorker, 'second');
      if (names.length !== 1 || !names[0].endsWith('second')) {
        throw new Error(`the new build's cache did not replace the old one: ${names}`);
      }
      console.log(`     the new build's worker found at update check ${checks}`);
      await offline.reload();
      const mark = await offline.$eval('main', (main) => main.dataset.build || '');
      if (mark !== 'second') {
        throw new Error('the page of the new build is not shown');
      }
      if (offline.problems.length > 0) {
        throw new Error(offline.problems.join('\n  '));
      }
      console.log(`     offline reload to the first question: ${reloadMs} ms`);
    } finally {
      await scratch.stop();
      fs.rmSync(folder, { recursive: true, force: true });
    }
  },

  // A first visit fetches each file once: the service worker keeps what the page loaded. A
  // visit after a new build whose page alone changed fetches that page and the worker only.
  async first_visit_fetches_once(page) {
    const folder = scratchSite(siteDir);
    let scratch = await startServer(folder);
    const context = await browser.createBrowserContext();
    try {
      const fresh = await context.newPage();
      await fresh.goto(`${scratch.origin}/index.html`);
      await waitFor(fresh, async () => (await navigator.serviceWorker.ready) &&
        navigator.serviceWorker.controller !== null, 'the service worker to take over');
      await waitingForLine(fresh);
      const counts = new Map();
      for (const request of scratch.requests) {
        const file = request === '/' ? '/index.html' : request; // the page by either name
        counts.set(file, (counts.get(file) || 0) + 1);
      }
      const twice = [...counts].filter(([, count]) => count > 1);
      const files = fs.readdirSync(folder, { recursive: true })
        .filter((name) => fs.statSync(path.join(folder, name)).isFile());
      const missing = files.filter((name) => !counts.has(`/${name}`));
      if (twice.length > 0 || missing.length > 0) {
        throw new Error(`fetched more than once: ${JSON.stringify(twice)}; never: ${missing}`);
      }
      const first = scratch.requests.length;
      rebuildScratch(folder, 'second');
      await scratch.stop();
      scratch = await startServer(folder, scratch.port);
      await fresh.goto(`${scratch.origin}/index.html`);
      await waitingForLine(fresh);
      await fresh.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update()
        .catch(() => {})); // at once, rather than when the browser next looks
      await waitFor(fresh, async () => {
        const names = await caches.keys();
        return names.length === 1 && names[0].endsWith('second');
      }, 'the new build\'s cache to replace the old one').catch(async (error) => {
        const state = await fresh.evaluate(async () => JSON.stringify({ caches: await caches.keys(),
          waiting: !!(await navigator.serviceWorker.getRegistration())?.waiting, installing: (await navigator.serviceWorker.getRegistration())?.installing?.state }));
        throw new Error(`${error.message}: ${state}; ${scratch.requests.join(', ')}`);
      });
      const changed = scratch.requests.filter((request) =>
        !['/', '/index.html', '/service_worker.js'].includes(request));
      if (changed.length > 0) {
        throw new Error(`after a new build of the page alone, also fetched: ${changed.join(', ')}`);
      }
      console.log(`     a first visit: ${first} requests, each file once; after a new build of ` +
        `the page: ${scratch.requests.length} (${scratch.requests.join(', ')})`);
    } finally {
      await context.close();
      await scratch.stop();
      fs.rmSync(folder, { recursive: true, force: true });
    }
  },

  // Back from the manual: the focus is where answers are typed, not on the link followed, so
  // that Enter answers rather than opens the manual again.
  async focus_after_back(page, origin) {
    const context = await browser.createBrowserContext();
    try {
      const fresh = await context.newPage();
      await fresh.goto(`${origin}/index.html`);
      await waitingForLine(fresh);
      await fresh.evaluate(() => window.addEventListener('pageshow', (event) => {
        window.keptWhole = event.persisted;
      }));
      await fresh.focus('a[href="varnosk.1.html"]');
      await fresh.goto(`${origin}/varnosk.1.html`); // as the link would
      // Not waited for: a page kept whole comes back without a load event.
      fresh.evaluate(() => window.history.back()).catch(() => {});
      await waitFor(fresh, () => window.varnoskPage !== undefined && window.varnoskPage.waiting(),
        'the page to come back');
      await waitFor(fresh, () => document.activeElement !== document.body &&
        document.activeElement.tagName !== 'A', 'the focus to leave the link');
      const { focused, keptWhole } = await fresh.evaluate(() => ({
        focused: document.activeElement.id || document.activeElement.className,
        keptWhole: window.keptWhole ?? false,
      }));
      if (!/^answer$|xterm-helper-textarea/.test(focused)) {
        throw new Error(`after Back the focus is on "${focused}"`);
      }
      console.log(`     after Back (the page ${keptWhole ? 'kept whole' : 'loaded again'}): ` +
        `the focus on ${focused}`);
    } finally {
      await context.close();
    }
  },

  // On a slow link the page says that it loads, in a live region, with a bar of the bytes
  // received, and the notice goes once the program is in.
  async loading_shown(page, origin) {
    if (!chromium) {
      return; // the link slowed through chromium's CDP
    }
    const context = await browser.createBrowserContext();
    try {
      const slow = await context.newPage();
      const cdp = await slow.createCDPSession();
      await cdp.send('Network.enable');
      await cdp.send('Network.emulateNetworkConditions',
        { offline: false, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8, latency: 150 });
      await slow.goto(`${origin}/index.html`, { waitUntil: 'domcontentloaded' });
      await waitFor(slow, () => {
        const bar = document.getElementById('loading-bar');
        return bar.max > 1 && bar.value > 0 && !bar.hidden;
      }, 'the loading to be shown with its bytes');
      const shown = await slow.$eval('#loading', (notice) => ({
        role: notice.getAttribute('role'), text: notice.textContent.trim(),
        bar: notice.querySelector('progress').value / notice.querySelector('progress').max,
      }));
      await shot(slow, 'loading');
      if (shown.role !== 'status' || shown.text !== 'Loading varnosk…' || !(shown.bar < 1)) {
        throw new Error(`the loading notice: ${JSON.stringify(shown)}`);
      }
      await waitFor(slow, () => window.varnoskPage.waiting(), 'the first question on the slow link');
      const after = await slow.$eval('#loading', (notice) => notice.textContent.trim() +
        getComputedStyle(notice.querySelector('progress')).display);
      if (after !== 'none') {
        throw new Error(`after the loading: "${after}"`);
      }
    } finally {
      await context.close();
    }
  },

  async missing_program(page, origin) {
    page.missing = '/varnosk.wasm';
    await page.goto(`${origin}/index.html`);
    await waitFor(page, () => window.varnoskPage.failure !== null, 'the failure to be told');
    const said = await page.$eval('#status', (element) => element.textContent);
    if (!/^varnosk could not be loaded: the file varnosk\.wasm is missing \(HTTP 404\)\.$/.test(said)) {
      throw new Error(`the page says: "${said}"`);
    }
    await shot(page, 'missing_program');
  },
};

// Chromium's own verdict on the manifest, its icons and the service worker: nothing stands in
// the way of installing the page.
if (chromium) {
  // In the browser's own profile: a fresh context is a private one, where nothing installs.
  tests.installable = async (page, origin) => {
    const own = await openPage(origin, 'installable', {}, browser.defaultBrowserContext());
    try {
      await own.goto(`${origin}/index.html`);
      await waitFor(own, async () => (await navigator.serviceWorker.ready) &&
        navigator.serviceWorker.controller !== null, 'the service worker to take over');
      const session = await own.createCDPSession();
      const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
      const { errors: manifestErrors } = await session.send('Page.getAppManifest');
      if (installabilityErrors.length > 0 || manifestErrors.length > 0) {
        throw new Error(`installability: ${JSON.stringify(installabilityErrors)}; the manifest: ` +
          JSON.stringify(manifestErrors));
      }
      if (own.problems.length > 0) {
        throw new Error(own.problems.join('\n  '));
      }
      console.log('     chromium: no installability errors, no manifest errors');
    } finally {
      await own.close();
    }
  };
}

// The terminal's font and box, against the viewport.
const measure = (page) =>
  page.evaluate(() => {
    const box = document.querySelector('.xterm-screen').getBoundingClientRect();
    return {
      font: window.varnoskPage.fontSize,
      box: { width: box.width, height: box.height, top: box.top, bottom: box.bottom },
      pageWidth: document.documentElement.scrollWidth,
      inputFont: parseFloat(getComputedStyle(document.querySelector('.xterm-helper-textarea'))
        .fontSize),
      status: document.getElementById('status').textContent,
      viewportMeta: document.querySelector('meta[name=viewport]').content,
    };
  });

function fits(measured, width, height) {
  if (measured.pageWidth > width || measured.box.width > width || measured.box.height > height) {
    throw new Error(`the terminal does not fit ${width}x${height}: ${JSON.stringify(measured)}`);
  }
}

const phone = (width, height) => (chromium
  ? { width, height, isMobile: true, hasTouch: true, deviceScaleFactor: 2 }
  : { width, height });

const options = {
  phone: { viewport: phone(390, 844) },
  phone_landscape: { viewport: phone(844, 390) },
  missing_program: { expectErrors: true }, // the browser reports the failed fetch itself
};

(async () => {
  fs.mkdirSync(shots, { recursive: true });
  for (const stale of fs.readdirSync(shots).filter((name) => name.startsWith(`${engine}-`) &&
    name.endsWith('.failed.png'))) {
    fs.rmSync(path.join(shots, stale));
  }
  server = await startServer(siteDir);
  trap = await startTrap();
  const { origin } = server;
  browser = await launch(engine, trap.port);
  failures.push(...await runTests(engine, tests, async (name, test) => {
    const page = await openPage(origin, name, options[name]);
    try {
      await test(page, origin);
      if (page.problems.length > 0) {
        throw new Error(page.problems.join('\n  '));
      }
    } catch (error) {
      await page.screenshot({ path: path.join(shots, `${engine}-${name}.failed.png`) })
        .catch(() => {});
      throw error;
    } finally {
      await page.context.close();
    }
  }));
  await browser.close();
  // Whatever the browser itself asked of other hosts (its services, not the page's requests).
  // Debian's chromium asks its component updater's host once a start whatever its switches;
  // the trap refuses it like every other, and it is told, not failed.
  const updater = trap.hits.filter((hit) => chromium && /update\.googleapis\.com/.test(hit));
  if (updater.length > 0) {
    console.log(`     chromium's component updater asked ${updater.length} times (refused)`);
  }
  trap.hits = trap.hits.filter((hit) => !updater.includes(hit));
  if (trap.hits.length > 0) {
    failures.push('requests_to_other_hosts');
    console.log(`FAIL ${engine} requests_to_other_hosts: ${trap.hits.length}: ` +
      `${[...new Set(trap.hits)].slice(0, 5).join(', ')}`);
  } else {
    console.log(`ok   ${engine} no request left 127.0.0.1 (the page's and the browser's own)`);
  }
  await stopAll();
  clearTimeout(deadline);
  console.log(failures.length === 0 ? `browser tests (${engine}): all passed`
    : `browser tests (${engine}): ${failures.length} failed: ${failures.join(', ')}`);
  process.exit(failures.length === 0 ? 0 : 1);
})().catch(async (error) => {
  console.error(`browser tests (${engine}): ${error.stack || error}`);
  await stopAll();
  process.exit(1);
});
