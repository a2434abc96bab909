// The page in WebKitGTK (the engine of Safari, and of every browser on an iPhone): Debian's
// WebKitWebDriver drives its MiniBrowser, under a virtual display (xvfb-run), through
// selenium-webdriver connected to that driver (it fetches nothing). The typical pass typed key
// by key, compared cell by cell with the native program's screen; Ctrl-U and the break key;
// Up after a reload; a paste and answers typed ahead; the generated dialogues; axe-core; the
// screen-reader and night-vision switches; offline, then a new build; a first visit's requests,
// each file once; the focus after Back. Every request for
// another host goes to the trap (the http_proxy of the browser's environment).
//
//   xvfb-run -a node web/tests/webkit_test.js SITE_DIR REFERENCE_DIR NATIVE_PROGRAM
'use strict';

const fs = require('fs');
const path = require('path');
const { By, Key } = require('selenium-webdriver');
const {
  startServer, startSwitchableServer, startTrap, startWebKit, scratchSite, rebuildScratch,
  nativeDialogues, readScreen, runTests, poll, updateServiceWorker,
} = require('./harness');
const { runPageCases, storeAnswers, typeKeys, lineShown } = require('./line_cases');

const [siteDir, referenceDir, nativeProgram] = process.argv.slice(2);
const root = path.resolve(__dirname, '..', '..');
const shots = path.join(root, 'build', 'web-test');
const DIALOGUES = Number(process.env.VARNOSK_BROWSER_DIALOGUES || 1000);
const STEP_MS = 10000;
const readLines = (file) => fs.readFileSync(file, 'utf8').replace(/\n$/, '').split('\n');
const typical = readLines(path.join(root, 'tests', 'transcripts', 'typical_pass.in'));

const until = (driver, script, what, ...args) =>
  poll(() => driver.executeScript(script, ...args), what, STEP_MS);

const waiting = (driver) =>
  until(driver, 'return !!window.varnoskPage && window.varnoskPage.waiting()', 'the program to ask');

async function typeAnswers(driver, answers) {
  for (const answer of answers) {
    await waiting(driver);
    await driver.actions().sendKeys(answer, Key.ENTER).perform();
  }
}

const screenText = async (driver) =>
  (await driver.executeScript(readScreen)).rows.map((row) => row.text).join('\n');

async function shot(driver, name) {
  // What the terminal has taken in is drawn at the next frame.
  await driver.executeAsyncScript('const done = arguments[arguments.length - 1];' +
    'requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 50)));');
  fs.writeFileSync(path.join(shots, `webkit-${name}.png`), await driver.takeScreenshot(), 'base64');
}

const tests = {
  // Every key case of tests/editing/line_cases.txt at the page's terminal (as in
  // browser_test.js).
  async line_cases(driver, origin) {
    await runPageCases({
      open: async () => {
        await driver.get(`${origin}/index.html`);
        await waiting(driver);
      },
      answers: async (answers) => {
        await driver.executeScript(storeAnswers, answers);
        await driver.navigate().refresh();
        await waiting(driver);
      },
      keys: (keys) => driver.executeScript(typeKeys, keys),
      ended: (what) => until(driver,
        'return !window.varnoskPage.running && window.varnoskPage.lastStatus === 0', what),
      shown: (what, ...args) => until(driver, lineShown, what, ...args),
      screen: () => screenText(driver),
    });
  },

  async typical_pass(driver, origin) {
    await driver.get(`${origin}/index.html`);
    await typeAnswers(driver, typical.slice(0, -1));
    await waiting(driver);
    const reference = JSON.parse(fs.readFileSync(path.join(referenceDir, 'typical.json'), 'utf8'));
    const shown = await driver.executeScript(readScreen);
    for (let y = 0; y < 25; y += 1) {
      if (shown.rows[y].text !== reference.rows[y].text ||
        shown.rows[y].colours.join() !== reference.rows[y].colours.join()) {
        throw new Error(`row ${y} differs: "${shown.rows[y].text.trimEnd()}"`);
      }
    }
    if (shown.cursor.join() !== reference.cursor.join()) {
      throw new Error(`the cursor at ${shown.cursor}, not ${reference.cursor}`);
    }
    await shot(driver, 'typical_pass');
    await typeAnswers(driver, typical.slice(-1));
    await until(driver, 'return !window.varnoskPage.running && window.varnoskPage.lastStatus === 0',
      'the run to end');
  },

  // The answers typed faster than the program asks, the last one included: each line waits for
  // its question, as in a terminal's input buffer, and the screen is the same.
  async typed_ahead(driver, origin) {
    await driver.get(`${origin}/index.html`);
    await waiting(driver);
    await driver.actions().sendKeys(...typical.slice(0, -1).flatMap((answer) => [answer, Key.ENTER]))
      .perform();
    await waiting(driver);
    const reference = JSON.parse(fs.readFileSync(path.join(referenceDir, 'typical.json'), 'utf8'));
    const shown = await driver.executeScript(readScreen);
    for (let y = 0; y < 25; y += 1) {
      if (shown.rows[y].text !== reference.rows[y].text) {
        throw new Error(`row ${y} differs: "${shown.rows[y].text.trimEnd()}"`);
      }
    }
    await driver.get(`${origin}/index.html`);
    await waiting(driver);
    await driver.actions().sendKeys(...typical.flatMap((answer) => [answer, Key.ENTER])).perform();
    await until(driver, 'return !window.varnoskPage.running && window.varnoskPage.lastStatus === 0',
      'the typed-ahead pass to end the run');
  },

  async editing_and_reload(driver, origin) {
    await driver.get(`${origin}/index.html`);
    await driver.executeScript('window.localStorage.clear()');
    await driver.navigate().refresh();
    await typeAnswers(driver, ['21 30', '-5']);
    await waiting(driver); // the program has taken (and filed) the last answer
    await driver.navigate().refresh();
    await typeAnswers(driver, ['7 15']);
    await waiting(driver);
    await driver.actions().sendKeys(Key.ARROW_UP, Key.ENTER).perform();
    await waiting(driver);
    await driver.actions().sendKeys('9x97', Key.ARROW_LEFT, Key.ARROW_LEFT, Key.BACK_SPACE,
      Key.HOME, '1', Key.END, Key.ENTER).perform();
    await waiting(driver);
    await driver.actions().sendKeys('garbage').keyDown(Key.CONTROL).sendKeys('u')
      .keyUp(Key.CONTROL).sendKeys('6', Key.ENTER).perform();
    await waiting(driver);
    const text = await screenText(driver);
    if (!/enter time zone in hours\s*\n-5\s*\n/.test(text) || !/^1997\s*$/m.test(text) ||
      !/enter month\s*\n6\s*\n/.test(text)) {
      throw new Error(`Up, editing or Ctrl-U did not give the lines wanted:\n${text}`);
    }
    await driver.actions().sendKeys('3').keyDown(Key.CONTROL).sendKeys('c').keyUp(Key.CONTROL)
      .perform();
    await until(driver, 'return window.varnoskPage.lastStatus === 130', 'Ctrl-C to end the run');
  },

  async paste(driver, origin) {
    await driver.get(`${origin}/index.html`);
    await waiting(driver);
    await driver.executeScript('window.varnoskPage.terminal.paste(arguments[0])', `${typical.join('\n')}\n`);
    await until(driver, 'return !window.varnoskPage.running && window.varnoskPage.lastStatus === 0',
      'the pasted pass to end the run');
    await shot(driver, 'paste');
  },

  async accessibility(driver, origin) {
    await driver.get(`${origin}/index.html`);
    await waiting(driver);
    await driver.executeScript(fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8'));
    const check = async (when) => {
      const violations = await driver.executeAsyncScript(
        'const done = arguments[arguments.length - 1];' +
        'axe.run(document).then((r) => done(r.violations.map((v) => v.id)), (e) => done([String(e)]));');
      if (violations.length > 0) {
        throw new Error(`axe-core, ${when}: ${violations.join(', ')}`);
      }
    };
    await check('the opening screen');
    await typeAnswers(driver, typical.slice(0, -1));
    await waiting(driver);
    await check('the end of the typical pass');
  },

  async dialogues(driver, origin) {
    await driver.get(`${origin}/index.html`);
    await waiting(driver);
    const dialogues = nativeDialogues(nativeProgram, DIALOGUES);
    const started = Date.now();
    for (let at = 0; at < dialogues.length; at += 100) {
      const batch = dialogues.slice(at, at + 100);
      const results = await driver.executeAsyncScript(
        'const done = arguments[arguments.length - 1];' +
        '(async () => { const out = []; for (const input of arguments[0]) {' +
        ' out.push(await window.varnoskPage.runTranscript(input)); } return out; })()' +
        '.then(done, (e) => done(String(e)));', batch.map((dialogue) => dialogue.input));
      if (!Array.isArray(results)) {
        throw new Error(`the page's program failed: ${results}`);
      }
      results.forEach((got, i) => {
        for (const key of ['status', 'stdout', 'stderr']) {
          if (got[key] !== batch[i][key]) {
            throw new Error(`dialogue ${at + i}: its ${key} differs from the native program's`);
          }
        }
      });
    }
    console.log(`     ${dialogues.length} generated dialogues: the same transcripts as the native` +
      ` x87 program, in ${((Date.now() - started) / 1000).toFixed(1)} s`);
  },

  // Screen-reader mode, switched on and kept: after a reload the pass's lines are in the
  // accessibility tree.
  async screen_reader(driver, origin) {
    await driver.get(`${origin}/index.html`);
    await driver.executeScript('window.localStorage.clear()');
    await driver.navigate().refresh();
    // The switch is clicked once the page has started, and the page reloaded once it is kept.
    await waiting(driver);
    await driver.findElement(By.id('screen-reader')).click();
    await until(driver, 'return window.localStorage.getItem("varnosk.screenReader") === "on"',
      'the switch to be kept');
    await driver.navigate().refresh();
    // The page sets its switches as its script starts, which may be after the load that the
    // refresh waits for.
    await until(driver, 'return document.getElementById("screen-reader").checked',
      'the screen-reader switch to be shown kept after the reload');
    await typeAnswers(driver, typical.slice(0, 3));
    const tree = 'const tree = document.querySelector(".xterm-accessibility-tree");' +
      'return tree ? Array.from(tree.children, (row) => row.textContent.replace(/\u00a0/g, " "))' +
      '.join("\\n") : "";';
    await until(driver, `${tree.replace(/return (.*);$/, 'return /enter month/.test($1);')}`,
      'the accessibility tree to show the screen');
    const found = await driver.executeScript(tree);
    for (const wanted of ['enter local time in hours,mins', typical[2], 'enter month']) {
      if (!found.includes(wanted)) {
        throw new Error(`"${wanted}" is not in the accessibility tree: ${JSON.stringify(found.slice(0, 400))}`);
      }
    }
    await shot(driver, 'screen_reader');
    await driver.findElement(By.id('screen-reader')).click();
  },

  // Night vision: dim red on black, kept; the program's colours by default.
  async night_vision(driver, origin) {
    await driver.get(`${origin}/index.html`);
    await driver.executeScript('window.localStorage.clear()');
    await driver.navigate().refresh();
    await waiting(driver);
    // The colour of a question as drawn (not the cursor's cell, nor a row not drawn yet), and
    // of the page's text.
    const colours = 'const spans = Array.from(document.querySelectorAll(".xterm-rows span"));' +
      'const question = spans.find((span) => /enter/.test(span.textContent)) ||' +
      ' Array.from(document.querySelectorAll(".xterm-rows > div"))' +
      '.find((row) => /enter/.test(row.textContent));' +
      'return question ? [getComputedStyle(question).color, getComputedStyle(document.body).color]' +
      ' : null;';
    await until(driver, colours, 'a question to be drawn');
    const [before] = await driver.executeScript(colours);
    await driver.findElement(By.id('night-vision')).click();
    await driver.navigate().refresh();
    await typeAnswers(driver, typical.slice(0, 1));
    await waiting(driver);
    await until(driver, colours, 'a question to be drawn');
    const [after, body] = await driver.executeScript(colours);
    const red = (colour) => /^rgb\(\d+, 0, 0\)$/.test(colour);
    if (red(before) || !red(after) || !red(body)) {
      throw new Error(`colours before ${before}, after ${after}, the page's text ${body}`);
    }
    await shot(driver, 'night_vision');
    await driver.findElement(By.id('night-vision')).click();
  },

  // Opened once, then offline: the service worker answers, the typical pass runs, the manual
  // opens; then a new build served replaces the cached one.
  async offline(driver) {
    const folder = scratchSite(siteDir);
    const scratch = await startSwitchableServer(folder);
    try {
      await driver.get(`${scratch.origin}/index.html`);
      await until(driver, 'return !!navigator.serviceWorker && !!navigator.serviceWorker.controller',
        'the service worker to take over');
      scratch.offline();
      const started = Date.now();
      await driver.navigate().refresh();
      await waiting(driver);
      const reloadMs = Date.now() - started;
      await typeAnswers(driver, typical);
      await until(driver, 'return !window.varnoskPage.running && window.varnoskPage.lastStatus === 0',
        'the pass to end offline');
      await shot(driver, 'offline');
      await driver.get(`${scratch.origin}/varnosk.1.html`);
      const manual = await driver.executeScript('return document.body.innerText');
      if (!/varnosk/i.test(manual)) {
        throw new Error('the manual does not open offline');
      }
      // A new build on the same address.
      rebuildScratch(folder, 'second');
      scratch.online();
      await driver.get(`${scratch.origin}/index.html`);
      // The page's wait reports a worker stuck at 60 s: longer than WebDriver's 30 s for a script.
      await driver.manage().setTimeouts({ script: 90000 });
      const { names } = await driver.executeAsyncScript(
        'const done = arguments[arguments.length - 1];' +
        `(${updateServiceWorker})('second').then(done, (e) => done({ names: [String(e)] }));`);
      if (names.length !== 1 || !names[0].endsWith('second')) {
        throw new Error(`the new build's cache did not replace the old one: ${names}`);
      }
      await driver.navigate().refresh();
      const mark = await driver.executeScript('return document.querySelector("main").dataset.build || ""');
      if (mark !== 'second') {
        throw new Error('the page of the new build is not shown');
      }
      console.log(`     offline reload to the first question: ${reloadMs} ms`);
    } finally {
      await scratch.stop();
      fs.rmSync(folder, { recursive: true, force: true });
    }
  },

  // A first visit fetches the large files once: the page hands the service worker its copies.
  // WebKitGTK under its WebDriver keeps no HTTP cache that the worker could take the page's
  // small files from, so those it fetches again (counted, not failed).
  async first_visit_fetches_once(driver) {
    const folder = scratchSite(siteDir);
    const scratch = await startServer(folder);
    try {
      await driver.get(`${scratch.origin}/index.html`);
      await until(driver, 'return !!navigator.serviceWorker && !!navigator.serviceWorker.controller',
        'the service worker to take over');
      await waiting(driver);
      const counts = new Map();
      for (const request of scratch.requests) {
        counts.set(request, (counts.get(request) || 0) + 1);
      }
      const twice = [...counts].filter(([, count]) => count > 1);
      const large = twice.filter(([name]) =>
        ['/xterm.js', '/addon-unicode11.js', '/varnosk.js', '/varnosk.wasm'].includes(name));
      if (large.length > 0) {
        throw new Error(`fetched more than once: ${JSON.stringify(large)}`);
      }
      const again = twice.reduce((sum, [name]) =>
        sum + fs.statSync(path.join(folder, name === '/' ? 'index.html' : name)).size, 0);
      console.log(`     a first visit: ${scratch.requests.length} requests, the large files once;` +
        ` ${twice.length} small files fetched again by the worker (${again} bytes)`);
    } finally {
      await scratch.stop();
      fs.rmSync(folder, { recursive: true, force: true });
    }
  },

  // Back from the manual: the focus where answers are typed, not on the link followed.
  async focus_after_back(driver, origin) {
    await driver.get(`${origin}/index.html`);
    await waiting(driver);
    await driver.executeScript('document.querySelector("a[href=\'varnosk.1.html\']").focus()');
    await driver.get(`${origin}/varnosk.1.html`);
    await driver.navigate().back();
    await waiting(driver);
    await until(driver, 'return document.activeElement.tagName !== "A" &&' +
      ' document.activeElement !== document.body', 'the focus to leave the link');
    const focused = await driver.executeScript('return document.activeElement.id ||' +
      ' document.activeElement.className');
    if (!/^answer$|xterm-helper-textarea/.test(focused)) {
      throw new Error(`after Back the focus is on "${focused}"`);
    }
  },
};

(async () => {
  fs.mkdirSync(shots, { recursive: true });
  for (const stale of fs.readdirSync(shots).filter((name) => name.startsWith('webkit-') &&
    name.endsWith('.failed.png'))) {
    fs.rmSync(path.join(shots, stale));
  }
  const server = await startServer(siteDir);
  const trap = await startTrap();
  const webkit = await startWebKit(trap.port);
  const failures = [];
  let driver = null;
  const timer = setTimeout(() => {
    console.error('browser tests (webkit): not done after 240 s');
    webkit.kill();
    process.exit(1);
  }, 240000);
  try {
    driver = await webkit.session();
    await driver.manage().window().setRect({ width: 1000, height: 800 });
    failures.push(...await runTests('webkit', tests, async (name, test) => {
      try {
        await test(driver, server.origin);
      } catch (error) {
        await shot(driver, `${name}.failed`).catch(() => {});
        throw error;
      }
    }));
  } finally {
    if (driver) {
      await driver.quit().catch(() => {});
    }
    webkit.stop();
    trap.stop();
    await server.stop();
    clearTimeout(timer);
  }
  if (trap.hits.length > 0) {
    failures.push('requests_to_other_hosts');
    console.log(`FAIL webkit requests_to_other_hosts: ${[...new Set(trap.hits)].slice(0, 5).join(', ')}`);
  } else {
    console.log('ok   webkit no request left 127.0.0.1');
  }
  console.log(failures.length === 0 ? 'browser tests (webkit): all passed'
    : `browser tests (webkit): ${failures.length} failed: ${failures.join(', ')}`);
  process.exit(failures.length === 0 ? 0 : 1);
})().catch((error) => {
  console.error(`browser tests (webkit): ${error.stack || error}`);
  process.exit(1);
});
