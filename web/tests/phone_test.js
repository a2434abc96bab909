// The page in a hand: the phone's sizes upright and turned, each with the keyboard up (the
// viewport shrunk to half its height), where the font stays at 13 px or more and the question
// and the row typed stay on the screen; the answer field on a touch screen, fed as phones'
// keyboards feed it (composition inside key code 229 pairs, commits back to back, text without
// key events); the keys by tap; a resize in the middle of a line; axe-core with the field and
// the keys shown; night vision on every control. Chromium emulates the touch screen (3x
// pixels); Firefox takes the phone's sizes with a mouse; WebKitGTK, whose window is at least
// 447 px wide, shows the page in a frame of the phone's size. Screenshots go to
// build/web-test/phone-ENGINE-NAME.png.
//
//   node web/tests/phone_test.js chromium|firefox SITE_DIR REFERENCE_DIR
//   xvfb-run -a node web/tests/phone_test.js webkit SITE_DIR REFERENCE_DIR
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const {
  startServer, launch, startWebKit, scratchSite, runTests, poll, waitInPage,
} = require('./harness');

const [engine, siteDir, referenceDir] = process.argv.slice(2);
const root = path.resolve(__dirname, '..', '..');
const shots = path.join(root, 'build', 'web-test');
const STEP_MS = 10000;
const readLines = (file) => fs.readFileSync(file, 'utf8').replace(/\n$/, '').split('\n');
const typical = readLines(path.join(root, 'tests', 'transcripts', 'typical_pass.in'));
const reference = JSON.parse(fs.readFileSync(path.join(referenceDir, 'typical.json'), 'utf8'));

// Upright, turned, and each with the keyboard up.
const SIZES = [[360, 780], [390, 844], [780, 360], [844, 390]].flatMap(([width, height]) => [
  { width, height, name: `${width}x${height}` },
  { width, height: Math.round(height / 2), name: `${width}x${height}-keyboard` },
]);

// ---- What is read in the page (run by puppeteer and selenium alike) ----

// The font, the terminal's size, and where the question, the row typed, the field and the
// terminal are against the visual viewport.
function layoutInPage() {
  // Brings the terminal's hidden input into view as a browser does when a keyboard opens, and
  // tells whether that scrolled the terminal's own box (which would leave it black).
  const holderScrolled = () => {
    const input = document.querySelector('.xterm-helper-textarea');
    if (getComputedStyle(input).display !== 'none') {
      input.scrollIntoView({ block: 'nearest' });
    }
    const holder = document.getElementById('terminal');
    return holder.scrollTop + holder.scrollLeft;
  };
  const page = window.varnoskPage;
  const terminal = page.terminal;
  const buffer = terminal.buffer.active;
  const screen = document.querySelector('.xterm-screen').getBoundingClientRect();
  const rowHeight = screen.height / terminal.rows;
  const cursorRow = buffer.cursorY;
  const field = document.getElementById('answer');
  const fieldShown = getComputedStyle(field).display !== 'none';
  const view = window.visualViewport || { height: innerHeight, offsetTop: 0 };
  const box = (rect) => ({ top: rect.top - view.offsetTop, bottom: rect.bottom - view.offsetTop });
  return {
    font: page.fontSize,
    size: `${terminal.cols}x${terminal.rows}`,
    view: view.height,
    question: box({ top: screen.top + (cursorRow - 1) * rowHeight,
      bottom: screen.top + cursorRow * rowHeight }),
    typedRow: fieldShown ? box(field.getBoundingClientRect())
      : box({ top: screen.top + cursorRow * rowHeight,
        bottom: screen.top + (cursorRow + 1) * rowHeight }),
    boxScrolled: holderScrolled(), // last, once the rest is measured
    fieldShown,
    // The heading partly on the screen: cut at its top.
    headingCut: (() => {
      const heading = box(document.querySelector('h1').getBoundingClientRect());
      return heading.top < -0.5 && heading.bottom > 0.5;
    })(),
    questionText: buffer.getLine(buffer.baseY + cursorRow - 1).translateToString(true),
    overflow: document.documentElement.scrollWidth - document.documentElement.clientWidth,
  };
}

// The terminal's lines, each as the program wrote it (the rows that the terminal wrapped
// joined again), the scrollback included.
function logicalLines() {
  const buffer = window.varnoskPage.terminal.buffer.active;
  const lines = [];
  for (let y = 0; y < buffer.length; y += 1) {
    const line = buffer.getLine(y);
    const text = line.translateToString(true);
    if (line.isWrapped && lines.length > 0) {
      lines[lines.length - 1] += text;
    } else {
      lines.push(text);
    }
  }
  return lines.map((line) => line.trimEnd());
}

function checkLayout(measured, what) {
  const problems = [];
  if (measured.font < 13) {
    problems.push(`the font is ${measured.font} px`);
  }
  for (const key of ['question', 'typedRow']) {
    const { top, bottom } = measured[key];
    if (top < -0.5 || bottom > measured.view + 0.5) {
      problems.push(`the ${key === 'question' ? 'question' : 'row typed'} is off the screen ` +
        `(${top.toFixed(0)} to ${bottom.toFixed(0)} of ${measured.view})`);
    }
  }
  if (!/\S/.test(measured.questionText)) {
    problems.push('the row above the cursor is empty');
  }
  if (measured.headingCut) {
    problems.push('the heading is cut at the top of the screen');
  }
  if (measured.boxScrolled !== 0) {
    problems.push(`the terminal's box is scrolled by ${measured.boxScrolled} px`);
  }
  if (measured.overflow > 0) {
    problems.push(`the page is ${measured.overflow} px wider than the screen`);
  }
  if (problems.length > 0) {
    throw new Error(`${what}: ${problems.join('; ')}`);
  }
}

// The reference screen's lines (the native program's, before the last answer) are the last
// lines of the terminal, whatever its width.
function checkTypicalLines(lines, what) {
  const wanted = reference.rows.map((row) => row.text.trimEnd()).filter((text) => text !== '');
  const shown = lines.filter((text) => text !== '').slice(-wanted.length);
  const differing = wanted.findIndex((text, i) => text !== shown[i]);
  if (differing >= 0) {
    throw new Error(`${what}: line ${differing} is "${shown[differing]}", not "${wanted[differing]}"`);
  }
}

const rows = [];
const table = (size, measured) => rows.push(`${engine.padEnd(8)} ${size.padEnd(20)} font ` +
  `${String(measured.font).padEnd(5)} px, ${measured.size.padEnd(5)} question ` +
  `${measured.question.top.toFixed(0)}-${measured.question.bottom.toFixed(0)}, typed row ` +
  `${measured.typedRow.top.toFixed(0)}-${measured.typedRow.bottom.toFixed(0)} of ${measured.view} px` +
  `${measured.fieldShown ? ' (the field)' : ''}`);

// Whether no pixel of a PNG (base64) has more green or blue than the dimmest of the red:
// night vision leaves no white, grey or blue.
function onlyRed(png) {
  const script = 'import sys, io\nfrom PIL import Image\n' +
    'image = Image.open(io.BytesIO(sys.stdin.buffer.read())).convert("RGB")\n' +
    'print(max(max(g, b) for r, g, b in image.getdata()))';
  const most = Number(childProcess.execFileSync('/usr/bin/python3', ['-c', script],
    { input: Buffer.from(png, 'base64') }).toString());
  return most;
}

// The computed colours of every control in night vision, and what is not dim red or black.
function nightColoursInPage() {
  const wrong = [];
  const controls = document.querySelectorAll('button, input, label, a');
  const colourOk = (value) => {
    const channels = /rgba?\(([^)]*)\)/.exec(value);
    if (!channels) {
      return !/\S/.test(value) || value === 'none' || value === 'auto';
    }
    const [r, g, b, a = 1] = channels[1].split(',').map(Number);
    return Number(a) === 0 || (g === 0 && b === 0 && r >= 0);
  };
  for (const element of controls) {
    const style = getComputedStyle(element);
    if (style.display === 'none') {
      continue;
    }
    for (const property of ['color', 'background-color', 'border-top-color', 'outline-color',
      'accent-color', 'caret-color']) {
      const value = style.getPropertyValue(property);
      if (!colourOk(value)) {
        wrong.push(`${element.id || element.tagName} ${property}: ${value}`);
      }
    }
  }
  return wrong;
}

// Answers as phones' keyboards give them, and what the program must get: the clock time's comma
// is its separator, the minus sign and full-width digits their ASCII forms, a decimal comma a
// point; the echo shows what was handed in.
const AS_TYPED = ['22,0', '\u22125', '\uFF11\uFF19\uFF19\uFF17', '6', '15', '75', '1', '5', '40,5'];
const AS_MEANT = ['22 0', '-5', '1997', '6', '15', '75', '1', '5', '40.5'];
// The items that the last pass's list must name.
const RESULT_NAMES = ['Universal time', 'Julian day', 'Greenwich sidereal time',
  'Local sidereal time', 'Planet', 'Right ascension', 'Declination', 'Altitude', 'Azimuth'];

// In the page: the field's state, the list of the last pass's results and the run's.
function answerStateInPage() {
  const field = document.getElementById('answer');
  const problem = document.getElementById('answer-problem');
  const page = window.varnoskPage;
  return {
    value: field.value, invalid: field.getAttribute('aria-invalid'),
    problem: problem.hidden ? null : problem.textContent, lines: page.lines,
    running: page.running, status: page.lastStatus, runs: page.runs,
    results: document.getElementById('results').hidden ? null
      : Array.from(document.querySelectorAll('#results li'), (item) => item.textContent),
  };
}

// The checks of a pass answered through the field, the unreadable line told of, then mended;
// the list of the results after the end, each value as the terminal's scrollback has it.
function checkAnsweredAsMeant(state, lines) {
  if (state.lines.join('|') !== AS_MEANT.join('|')) {
    throw new Error(`the lines handed in: ${JSON.stringify(state.lines)}`);
  }
  for (const text of ['22 0', '-5', '1997', '40.5']) {
    if (!lines.some((line) => line.endsWith(text))) {
      throw new Error(`the echo "${text}" is not in the terminal`);
    }
  }
  if (state.results === null) {
    throw new Error('no list of the last pass\'s results after the end of the run');
  }
  const scrollback = lines.join('\n');
  for (const name of RESULT_NAMES) {
    const item = state.results.find((text) => text.startsWith(`${name}: `));
    const digits = item && /-?\d+\.\d+|\b[a-z]{3,}\b|\d+/i.exec(item.slice(name.length));
    if (!digits || !scrollback.includes(digits[0])) {
      throw new Error(`the list's ${name}: "${item}", not as the terminal showed it`);
    }
  }
}

const expectWarning = (state, character) => {
  if (state.lines.length !== AS_MEANT.length || state.invalid !== 'true' || state.problem === null ||
    !state.problem.includes(`"${character}"`)) {
    throw new Error(`an unreadable "${character}" at the first Enter: ${JSON.stringify(state)}`);
  }
};

// ---- Chromium and Firefox (puppeteer) ----

async function puppeteerTests(origin) {
  const chromium = engine === 'chromium';
  const browser = await launch(engine);
  const failures = [];
  const viewportOf = ({ width, height }) => (chromium
    ? { width, height, isMobile: true, hasTouch: true, deviceScaleFactor: 3 }
    : { width, height });
  const waitFor = (page, condition, what, ...args) =>
    waitInPage(page, condition, what, STEP_MS, ...args);
  const waiting = (page) => waitFor(page, () => window.varnoskPage.waiting(), 'the program to ask');
  const shot = (page, name) => page.screenshot({ path: path.join(shots, `phone-${engine}-${name}.png`) });
  const open = async (viewport, prepare = async () => {}) => {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    page.problems = [];
    page.on('pageerror', (error) => page.problems.push(error.message));
    await page.setViewport(viewport);
    await prepare(page);
    await page.goto(`${origin}/index.html`);
    await waiting(page);
    return page;
  };
  // Types an answer into whatever has the focus: the field or the terminal.
  const answer = async (page, text) => {
    await waiting(page);
    await page.keyboard.type(text);
    await page.keyboard.press('Enter');
  };
  const setSize = async (page, size) => {
    await page.setViewport(viewportOf(size));
    await waitFor(page, (width, height) => window.varnoskPage.layout &&
      Math.abs(window.varnoskPage.layout.view - height) < 1 && window.innerWidth === width,
      `the page to fit ${size.name}`, size.width, size.height);
    await waitFor(page, () => window.varnoskPage.waiting(), 'the new size');
    await new Promise((resolve) => setTimeout(resolve, 100)); // the terminal draws, the page scrolls
  };

  const tests = {
    // Every size, the keyboard up or not, through a pass typed into the field (chromium) or
    // the terminal (firefox); then the typical pass's lines, whatever the width.
    async sizes() {
      for (const size of SIZES.filter((each) => !each.name.endsWith('keyboard'))) {
        const page = await open(viewportOf(size));
        const keyboard = SIZES.find((each) => each.name === `${size.name}-keyboard`);
        for (const [at, text] of typical.slice(0, -1).entries()) {
          if (at === 2) {
            await setSize(page, keyboard);
            await shot(page, keyboard.name); // before the input is brought into view below
            const measured = await page.evaluate(layoutInPage);
            checkLayout(measured, keyboard.name);
            table(keyboard.name, measured);
          }
          if (at === 4) {
            await setSize(page, size);
          }
          await answer(page, text);
        }
        await waiting(page);
        await shot(page, size.name);
        const measured = await page.evaluate(layoutInPage);
        checkLayout(measured, size.name);
        if (chromium && !measured.fieldShown) {
          throw new Error(`${size.name}: no answer field on the touch screen`);
        }
        table(size.name, measured);
        checkTypicalLines(await page.evaluate(logicalLines), size.name);
        if (page.problems.length > 0) {
          throw new Error(page.problems.join('; '));
        }
        await page.browserContext().close();
      }
    },

    // A line half typed into the terminal, then the window narrowed and shortened, widened
    // again: every line shown and the part typed are still there, and the line ends as typed.
    async resize_in_a_line() {
      const page = await open({ width: 1000, height: 800 });
      for (const text of typical.slice(0, 4)) {
        await answer(page, text);
      }
      await waiting(page);
      const day = `15.${'0'.repeat(60)}`; // longer than the narrow width
      await page.keyboard.type(day);
      const before = await page.evaluate(logicalLines);
      for (const size of [{ width: 390, height: 844 }, { width: 844, height: 195 },
        { width: 1000, height: 800 }]) {
        await page.setViewport(size);
        await new Promise((resolve) => setTimeout(resolve, 300));
        const after = await page.evaluate(logicalLines);
        const trimmed = (lines) => lines.filter((line) => line !== '');
        if (trimmed(after).join('\n') !== trimmed(before).join('\n')) {
          throw new Error(`at ${size.width}x${size.height} the lines differ:\n${trimmed(after).join('\n')}`);
        }
        if (size.width === 390) {
          await shot(page, 'resize_in_a_line');
        }
      }
      await page.keyboard.type('x');
      await page.keyboard.press('Backspace');
      await page.keyboard.press('Enter');
      await waiting(page);
      const lines = await page.evaluate(() => window.varnoskPage.lines);
      if (lines[lines.length - 1] !== day) {
        throw new Error(`the line handed in is "${lines[lines.length - 1]}"`);
      }
      await page.browserContext().close();
    },

    // axe-core with the field and the keys shown, day palette; every control at least 44x44 px;
    // the help naming the page's keys on a touch screen, the keyboard's elsewhere.
    async accessibility() {
      const page = await open(chromium ? viewportOf(SIZES[2]) : { width: 1000, height: 800 },
        async (fresh) => {
          if (!chromium) {
            await fresh.evaluateOnNewDocument(() =>
              window.localStorage.setItem('varnosk.screenReader', 'on'));
          }
        });
      const shown = await page.$eval('#answer', (field) => getComputedStyle(field).display);
      if (shown === 'none') {
        throw new Error('the field is not shown');
      }
      await page.addScriptTag({ path: require.resolve('axe-core/axe.min.js') });
      const violations = await page.evaluate(async () =>
        (await window.axe.run(document)).violations.map((v) =>
          `${v.id}: ${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(', ')}`));
      if (violations.length > 0) {
        throw new Error(`axe-core: ${violations.join('; ')}`);
      }
      const small = await page.evaluate(() => Array.from(
        document.querySelectorAll('button, .switches label, #answer'))
        .map((element) => [element.id || element.textContent.trim(), element.getBoundingClientRect()])
        .filter(([, box]) => box.width > 0 && (box.width < 44 || box.height < 44))
        .map(([name, box]) => `${name} ${box.width.toFixed(0)}x${box.height.toFixed(0)}`));
      if (small.length > 0) {
        throw new Error(`smaller than 44x44 px: ${small.join(', ')}`);
      }
      const help = await page.$eval('#forget', (button) => button.parentElement.innerText);
      const named = chromium ? /Earlier answer and Later answer .*End the run ends a run/
        : /Up and Down .*Ctrl-C ends a run/;
      if (!named.test(help) || (chromium ? /Ctrl-C/ : /End the run/).test(help)) {
        throw new Error(`the help says: "${help}"`);
      }
      await page.browserContext().close();
    },

    // Night vision: every control dim red on black, the focus ring too, no white or blue.
    async night_vision() {
      const page = await open(chromium ? viewportOf(SIZES[2]) : { width: 1000, height: 800 },
        async (fresh) => {
          await fresh.evaluateOnNewDocument(() => {
            window.localStorage.setItem('varnosk.nightVision', 'on');
            window.localStorage.setItem('varnosk.screenReader', 'on');
          });
        });
      await page.focus('#answer');
      await page.keyboard.type('22');
      const wrong = await page.evaluate(nightColoursInPage);
      if (wrong.length > 0) {
        throw new Error(`not dim red: ${wrong.join('; ')}`);
      }
      // As drawn: the bar with the focused field, and the switches, one of them checked.
      for (const selector of ['#answer-bar', '.switches']) {
        const element = await page.$(selector);
        const most = onlyRed(await element.screenshot({ encoding: 'base64' }));
        if (most > 24) {
          throw new Error(`${selector} is drawn with green or blue up to ${most} of 255`);
        }
      }
      await shot(page, 'night_vision');
      await page.browserContext().close();
    },
  };

  // A pass through the field as phones' keyboards type it; at "do again?" a letter, told of at
  // the first Enter and mended; after the end, in chromium, a finger's drag on the terminal
  // brings back the pass's lines and a flick goes on after the finger leaves, the page itself
  // not scrolled; then a line entered after the end starts the next run and answers its first
  // question, and (in chromium) a paste of two lines answers the next two.
  tests.answers_as_meant = async () => {
    const page = await open(chromium ? viewportOf(SIZES[2]) : { width: 1000, height: 800 },
      async (fresh) => {
        if (!chromium) {
          await fresh.evaluateOnNewDocument(() =>
            window.localStorage.setItem('varnosk.screenReader', 'on'));
        }
      });
    const enter = async (text) => {
      await page.$eval('#answer', (field, value) => {
        field.value = value;
        field.dispatchEvent(new Event('input', { bubbles: true }));
      }, text);
      await page.focus('#answer');
      await page.keyboard.press('Enter');
    };
    for (const text of AS_TYPED) {
      await waiting(page);
      await enter(text);
    }
    await waiting(page);
    await enter('x');
    await new Promise((resolve) => setTimeout(resolve, 200)); // nothing must reach the program
    expectWarning(await page.evaluate(answerStateInPage), 'x');
    await shot(page, 'answer_warning');
    await enter('2');
    await waitFor(page, () => !window.varnoskPage.running, 'the run to end');
    const ended = await page.evaluate(answerStateInPage);
    checkAnsweredAsMeant({ ...ended, lines: ended.lines.slice(0, -1) },
      await page.evaluate(logicalLines));
    await shot(page, 'results_after_the_end');
    if (chromium) {
      const cdp = await page.createCDPSession();
      const box = await page.$eval('#terminal', (holder) => {
        const rect = holder.getBoundingClientRect();
        return { x: rect.x + rect.width / 2, top: rect.top + 10, height: rect.height };
      });
      const at = () => page.evaluate(() => ({
        row: window.varnoskPage.terminal.buffer.active.viewportY,
        base: window.varnoskPage.terminal.buffer.active.baseY, scrolled: window.scrollY,
      }));
      const touch = (type, y) => cdp.send('Input.dispatchTouchEvent',
        { type, touchPoints: type === 'touchEnd' ? [] : [{ x: box.x, y }] });
      const start = await at();
      await touch('touchStart', box.top);
      for (let y = box.top; y <= box.top + box.height * 0.6; y += 8) {
        await touch('touchMove', y);
        await new Promise((resolve) => setTimeout(resolve, 30));
      }
      await new Promise((resolve) => setTimeout(resolve, 150)); // the finger rests: no flick
      await touch('touchEnd');
      const dragged = await at();
      await new Promise((resolve) => setTimeout(resolve, 300));
      const rested = await at();
      await shot(page, 'scrollback_dragged');
      // A quick flick downward: it goes on after the finger leaves.
      await touch('touchStart', box.top + box.height * 0.1);
      for (const y of [0.2, 0.3, 0.4, 0.5]) {
        await new Promise((resolve) => setTimeout(resolve, 16)); // a move each frame
        await touch('touchMove', box.top + box.height * y);
      }
      await touch('touchEnd');
      const released = await at();
      await waitFor(page, () => !window.varnoskPage.touchScroll.coasting(), 'the flick to stop');
      const coasted = await at();
      rows.push(`chromium touch: a drag of ${(box.height * 0.6).toFixed(0)} px scrolled back ` +
        `${start.row - dragged.row} rows of ${start.base}; a flick went on ` +
        `${released.row - coasted.row} rows after the finger left`);
      if (start.row !== start.base || dragged.row >= start.row - 3 || rested.row !== dragged.row ||
        released.row >= dragged.row || coasted.row >= released.row || [dragged, coasted].some((one) => one.scrolled !== start.scrolled)) {
        throw new Error(`the touch scrolling: ${JSON.stringify({ start, dragged, rested, released, coasted })}`);
      }
    }
    await enter('22 0');
    await waitFor(page, () => window.varnoskPage.running && window.varnoskPage.lines.length === 1 &&
      window.varnoskPage.waiting(), 'the line after the end to answer the first question');
    if (chromium) { // a paste, whose data only chromium takes from a script
      await page.evaluate(() => {
        const data = new DataTransfer();
        data.setData('text/plain', '\u22125\n1997\n6');
        document.getElementById('answer').dispatchEvent(new ClipboardEvent('paste',
          { clipboardData: data, bubbles: true, cancelable: true }));
      });
    } else {
      for (const text of ['\u22125', '1997']) {
        await waiting(page);
        await enter(text);
      }
      await page.$eval('#answer', (field) => {
        field.value = '6';
      });
    }
    await waitFor(page, () => window.varnoskPage.lines.length === 3 && window.varnoskPage.waiting(),
      'the pasted lines');
    const next = await page.evaluate(answerStateInPage);
    const asked = (await page.evaluate(layoutInPage)).questionText;
    if (next.lines.join('|') !== '22 0|-5|1997' || next.value !== '6' || next.runs !== 2 ||
      !/month/.test(asked)) {
      throw new Error(`after the end: ${JSON.stringify(next)}, asked "${asked}"`);
    }
    rows.push(`${engine} answers ${AS_TYPED.join(' / ')} handed in as ${AS_MEANT.join(' / ')};` +
      ' "x" told of at the first Enter; after the end "22 0" answered the first question');
    await page.browserContext().close();
  };

  // End the run tapped while the program still loads: nothing is printed, nothing ends, and the
  // line typed after it answers the first question.
  tests.end_before_the_first_question = async () => {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport(chromium ? viewportOf(SIZES[2]) : { width: 1000, height: 800 });
    // The key tapped twice as soon as the run starts, before the program has asked anything.
    await page.evaluateOnNewDocument(() => {
      let kept;
      Object.defineProperty(window, 'varnoskPage', {
        configurable: true,
        get: () => kept,
        set(page) {
          kept = page;
          let running = false;
          Object.defineProperty(page, 'running', {
            get: () => running,
            set(on) {
              running = on;
              if (on && window.tappedAt === undefined) {
                window.tappedAt = null;
                queueMicrotask(() => {
                  const key = document.getElementById('end-run');
                  key.click();
                  key.click();
                  window.tappedAt = document.getElementById('answer-label').textContent;
                });
              }
            },
          });
        },
      });
    });
    await page.goto(`${origin}/index.html`);
    await waitFor(page, () => typeof window.tappedAt === 'string', 'the taps');
    const before = await page.evaluate(() => window.tappedAt);
    if (before !== 'Answer') {
      throw new Error(`the program asked "${before}" before the key was tapped`);
    }
    await answer(page, '22 0');
    const { lines, running, shown } = await page.evaluate(() => ({
      lines: window.varnoskPage.lines, running: window.varnoskPage.running,
      shown: window.varnoskPage.terminal.buffer.active.getLine(0).translateToString(true) +
        window.varnoskPage.terminal.buffer.active.getLine(1).translateToString(true),
    }));
    if (!running || lines.join('|') !== '22 0' || shown.includes('^C')) {
      throw new Error(`after End the run during the loading: ${JSON.stringify({ lines, running, shown })}`);
    }
    await context.close();
  };

  if (chromium) {
    // Phones' keyboards through CDP into the field: the commit inside key code 229 pairs with
    // Enter 0 ms after it, digits committed back to back, a Backspace 0 ms after a commit,
    // each answer handed in exactly as it stood in the field; then the typical pass's lines.
    tests.keyboard_sequences = async () => {
      const page = await open(viewportOf(SIZES[2]));
      await page.tap('#terminal');
      const focused = await page.evaluate(() => document.activeElement.id);
      if (focused !== 'answer') {
        throw new Error(`a tap on the terminal gives the focus to "${focused}", not the field`);
      }
      await page.evaluate(() => {
        window.asStood = [];
        document.getElementById('answer').addEventListener('keydown', (event) => {
          if (event.key === 'Enter') {
            window.asStood.push(event.target.value);
          }
        }, true);
      });
      const cdp = await page.createCDPSession();
      const key229 = async (inside) => {
        await cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', windowsVirtualKeyCode: 229,
          key: 'Unidentified' });
        await inside();
        await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', windowsVirtualKeyCode: 229,
          key: 'Unidentified' });
      };
      const compose = (text) => cdp.send('Input.imeSetComposition',
        { text, selectionStart: text.length, selectionEnd: text.length });
      const commit = (text) => cdp.send('Input.insertText', { text });
      const enter = async () => {
        await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', windowsVirtualKeyCode: 13,
          key: 'Enter', code: 'Enter', text: '\r' });
        await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', windowsVirtualKeyCode: 13,
          key: 'Enter', code: 'Enter' });
      };
      const backspace = async () => {
        await cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', windowsVirtualKeyCode: 8,
          key: 'Backspace', code: 'Backspace' });
        await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', windowsVirtualKeyCode: 8,
          key: 'Backspace', code: 'Backspace' });
      };
      const sequences = [
        ['composed, committed, Enter 0 ms after', async () => {
          await key229(() => compose('22'));
          await key229(() => compose('22 0'));
          await key229(() => commit('22 0'));
          await enter();
        }, '22 0'],
        ['digits committed back to back', async () => {
          for (const digit of '-5') {
            await key229(() => commit(digit));
          }
          await enter();
        }, '-5'],
        ['composed word committed, then Enter at once', async () => {
          await key229(() => compose('1997'));
          await key229(() => commit('1997'));
          await enter();
        }, '1997'],
        ['a Backspace 0 ms after a commit', async () => {
          await key229(() => commit('67'));
          await backspace();
          await enter();
        }, '6'],
      ];
      const results = [];
      for (const [name, send, wanted] of sequences) {
        await waiting(page);
        await send();
        await waitFor(page, (count) => window.varnoskPage.lines.length === count,
          `the answer of "${name}"`, results.length + 1);
        const { lines, asStood } = await page.evaluate(() =>
          ({ lines: window.varnoskPage.lines, asStood: window.asStood }));
        const got = lines[lines.length - 1];
        results.push(`${name}: "${asStood[asStood.length - 1]}" in the field, "${got}" handed in`);
        if (got !== wanted || asStood[asStood.length - 1] !== got) {
          throw new Error(`${name}: the field held "${asStood[asStood.length - 1]}", the program got ` +
            `"${got}", not "${wanted}"`);
        }
      }
      for (const text of typical.slice(4, -1)) {
        await waiting(page);
        await key229(() => commit(text));
        await enter();
      }
      await waiting(page);
      checkTypicalLines(await page.evaluate(logicalLines), 'the pass through the field');
      rows.push(...results.map((line) => `chromium sequence ${line}`));
      await shot(page, 'keyboard_sequences');
      await page.browserContext().close();
    };

    // Screen-reader mode on a desktop: text sent without key events (dictation, some
    // keyboards) into the field, then Enter.
    tests.text_without_key_events = async () => {
      const page = await open({ width: 1000, height: 800 }, async (fresh) => {
        await fresh.evaluateOnNewDocument(() =>
          window.localStorage.setItem('varnosk.screenReader', 'on'));
      });
      const cdp = await page.createCDPSession();
      for (const text of typical.slice(0, -1)) {
        await waiting(page);
        await cdp.send('Input.insertText', { text });
        await page.keyboard.press('Enter');
      }
      await waiting(page);
      const lines = await page.evaluate(() => window.varnoskPage.lines);
      if (lines.join('|') !== typical.slice(0, -1).join('|')) {
        throw new Error(`the lines handed in: ${JSON.stringify(lines)}`);
      }
      checkTypicalLines(await page.evaluate(logicalLines), 'screen-reader mode');
      // Lines pasted into the field: each handed in, the rest left in the field.
      await page.keyboard.type('1');
      await page.evaluate(() => {
        const data = new DataTransfer();
        data.setData('text/plain', '\n22 0\r\n-5\n19');
        document.getElementById('answer').dispatchEvent(new ClipboardEvent('paste',
          { clipboardData: data, bubbles: true, cancelable: true }));
      });
      await waitFor(page, () => window.varnoskPage.lines.length === 12 &&
        window.varnoskPage.waiting(), 'the pasted lines');
      const pasted = await page.evaluate(() => [...window.varnoskPage.lines.slice(-3),
        document.getElementById('answer').value]);
      if (pasted.join('|') !== '1|22 0|-5|19') {
        throw new Error(`the paste gave ${JSON.stringify(pasted)}`);
      }
      rows.push(`chromium sequence text without key events (screen-reader mode): ${lines.length}` +
        ' answers handed in as sent');
      await page.browserContext().close();
    };

    // The keys by tap: Earlier answer brings back the first pass's answer to the same
    // question, Later answer the line that was being typed; End the run ends it as Ctrl-C does.
    tests.keys_by_tap = async () => {
      const page = await open(viewportOf(SIZES[2]), async (fresh) => {
        await fresh.evaluateOnNewDocument(() => window.localStorage.clear());
      });
      for (const text of [...typical.slice(0, -1), '1', '21 30']) {
        await page.tap('#answer');
        await answer(page, text);
      }
      await waiting(page); // the second pass's zone question
      await page.tap('#answer');
      await page.keyboard.type('3');
      await page.tap('#earlier');
      const recalled = await page.$eval('#answer', (field) => field.value);
      await page.tap('#later');
      const draft = await page.$eval('#answer', (field) => field.value);
      const label = await page.$eval('#answer-label', (element) => element.textContent);
      if (recalled !== '-5' || draft !== '3' || label !== 'enter time zone in hours') {
        throw new Error(`Earlier answer gave "${recalled}", Later answer "${draft}", the label "${label}"`);
      }
      await page.tap('#earlier');
      await page.keyboard.press('Enter');
      await waiting(page);
      await page.tap('#end-run');
      await waitFor(page, () => !window.varnoskPage.running && window.varnoskPage.lastStatus === 130,
        'the run to end with status 130');
      await waitFor(page, `(${logicalLines})().join('\\n').includes('The run has ended')`,
        'the end\'s line');
      const lines = await page.evaluate(logicalLines);
      const end = lines.filter((line) => line !== '').slice(-2).join('\n');
      if (!/\^C\nThe run has ended \(exit status 130\)/.test(end) ||
        (await page.evaluate(() => window.varnoskPage.lines.slice(-1)[0])) !== '-5') {
        throw new Error(`the end of the run:\n${end}`);
      }
      await shot(page, 'keys_by_tap');
      await page.browserContext().close();
    };

  }

  // Now with the clock fixed, in a zone of whole hours and in one of +5:30: in chromium the
  // device's own (its zone emulated, Date.now fixed), elsewhere the page's clock, in the
  // terminal with a digit typed first, which gives way.
  tests.now_key = async () => {
      for (const [zone, answers] of [['Etc/GMT+5', ['22 0', '-5', '1997', '6', '16']],
        ['Asia/Kolkata', ['8 0', '5', '1997', '6', '16']]]) {
        const minutes = zone === 'Etc/GMT+5' ? -300 : 330;
        const page = await open(chromium ? viewportOf(SIZES[2]) : { width: 1000, height: 800 },
          async (fresh) => {
            if (chromium) {
              await fresh.emulateTimezone(zone);
              await fresh.evaluateOnNewDocument(() => {
                const fixed = Date.UTC(1997, 5, 16, 3, 0, 0);
                Date.now = () => fixed;
              });
            }
          });
        if (chromium) {
          await page.tap('#now');
        } else {
          await page.evaluate((zoneMinutes) => {
            window.varnoskPage.clock = () => ({ timeMs: Date.UTC(1997, 5, 16, 3, 0, 0), zoneMinutes });
          }, minutes);
          await page.keyboard.type('9');
          await page.click('#now');
        }
        await waitFor(page, () => window.varnoskPage.lines.length === 5 && window.varnoskPage.waiting(),
          'the five answers of Now');
        const lines = await page.evaluate(() => window.varnoskPage.lines);
        const shown = (await page.evaluate(logicalLines)).join('\n');
        if (lines.join('|') !== answers.join('|') || !/^3\n hours\n0\n minutes$/m.test(shown) ||
          !/^\s*2450615\.50$/m.test(shown)) {
          throw new Error(`${zone}: Now answered ${JSON.stringify(lines)}:\n${shown}`);
        }
        const disabled = await page.$eval('#now', (key) => key.disabled);
        if (!disabled) {
          throw new Error('Now is offered at another question than the clock time');
        }
        const where = chromium ? zone : `zone ${minutes} min (the page's clock)`;
        rows.push(`${engine} Now in ${where} at 1997-06-16 03:00 UT: ${lines.join(' / ')};` +
          ' printed 3 hours 0 minutes, Julian day 2450615.50');
        await shot(page, `now_${zone.replace('/', '_')}`);
        await page.browserContext().close();
      }
  };

  failures.push(...await runTests(`phone ${engine}`, tests, (name, test) => test()));
  await browser.close();
  return failures;
}

// ---- WebKitGTK (its WebDriver): the page in a frame of the phone's size ----

async function webkitTests(origin, folder) {
  fs.writeFileSync(path.join(folder, 'phone_frame.html'), '<!DOCTYPE html><html lang="en">' +
    '<title>phone</title><body style="margin:0"><iframe id="phone" title="the page" ' +
    'src="index.html" style="border:0;display:block"></iframe></body></html>');
  const webkit = await startWebKit();
  const failures = [];
  let driver = null;
  const until = (script, what, ...args) =>
    poll(() => driver.executeScript(script, ...args), what, STEP_MS);
  const waiting = () => until('return !!window.varnoskPage && window.varnoskPage.waiting()',
    'the program to ask');
  const { Key } = require('selenium-webdriver');
  // The window's screenshot, once drawn, cut to the frame (at the top left of the window).
  const frameShot = async ({ width, height, name }) => {
    await driver.switchTo().defaultContent();
    await driver.executeAsyncScript('const done = arguments[arguments.length - 1];' +
      'requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 100)));');
    const script = 'import sys, io\nfrom PIL import Image\n' +
      'image = Image.open(io.BytesIO(sys.stdin.buffer.read()))\n' +
      `image.crop((0, 0, ${width}, ${height})).save(sys.argv[1])`;
    childProcess.execFileSync('/usr/bin/python3', ['-c', script,
      path.join(shots, `phone-webkit-${name}.png`)],
    { input: Buffer.from(await driver.takeScreenshot(), 'base64') });
    await driver.switchTo().frame(await driver.findElement({ id: 'phone' }));
  };
  try {
    driver = await webkit.session();
    await driver.manage().window().setRect({ width: 1000, height: 950 });
    const tests = {
      async sizes() {
        for (const size of SIZES.filter((each) => !each.name.endsWith('keyboard'))) {
          await driver.switchTo().defaultContent();
          await driver.get(`${origin}/phone_frame.html`);
          const frame = await driver.findElement({ id: 'phone' });
          const setFrame = async ({ width, height }) => {
            await driver.switchTo().defaultContent();
            await driver.executeScript('const f = document.getElementById("phone");' +
              'f.style.width = arguments[0] + "px"; f.style.height = arguments[1] + "px";',
            width, height);
            await driver.switchTo().frame(frame);
            await until('return !!window.varnoskPage && !!window.varnoskPage.layout &&' +
              ' Math.abs(window.varnoskPage.layout.view - arguments[0]) < 1', 'the page to fit', height);
            await waiting();
            await new Promise((resolve) => setTimeout(resolve, 150));
          };
          await setFrame(size);
          const keyboard = SIZES.find((each) => each.name === `${size.name}-keyboard`);
          for (const [at, text] of typical.slice(0, -1).entries()) {
            if (at === 2) {
              await setFrame(keyboard);
              await frameShot(keyboard);
              const measured = await driver.executeScript(`return (${layoutInPage})()`);
              checkLayout(measured, keyboard.name);
              table(keyboard.name, measured);
              await setFrame(size);
            }
            await waiting();
            await driver.actions().sendKeys(text, Key.ENTER).perform();
          }
          await waiting();
          await frameShot(size);
          const measured = await driver.executeScript(`return (${layoutInPage})()`);
          checkLayout(measured, size.name);
          table(size.name, measured);
          checkTypicalLines(await driver.executeScript(`return (${logicalLines})()`), size.name);
        }
      },

      // The answers as phones' keyboards give them, through the field (screen-reader mode), a
      // letter told of at the first Enter, the results listed after the end, and a line after
      // the end answering the next run's first question.
      async answers_as_meant() {
        await driver.switchTo().defaultContent();
        await driver.get(`${origin}/index.html`);
        await driver.executeScript('window.localStorage.clear();' +
          'window.localStorage.setItem("varnosk.screenReader", "on")');
        await driver.navigate().refresh();
        const field = async () => driver.findElement({ id: 'answer' });
        const enter = async (text) => {
          await driver.executeScript('const f = document.getElementById("answer");' +
            'f.value = arguments[0]; f.dispatchEvent(new Event("input", { bubbles: true }));', text);
          await (await field()).sendKeys(Key.ENTER);
        };
        const state = () => driver.executeScript(`return (${answerStateInPage})()`);
        for (const text of AS_TYPED) {
          await waiting();
          await enter(text);
        }
        await waiting();
        await enter('x');
        await new Promise((resolve) => setTimeout(resolve, 200));
        expectWarning(await state(), 'x');
        await enter('2');
        await until('return !window.varnoskPage.running', 'the run to end');
        const ended = await state();
        checkAnsweredAsMeant({ ...ended, lines: ended.lines.slice(0, -1) },
          await driver.executeScript(`return (${logicalLines})()`));
        fs.writeFileSync(path.join(shots, 'phone-webkit-results_after_the_end.png'),
          await driver.takeScreenshot(), 'base64');
        await enter('22 0');
        await until('return window.varnoskPage.running && window.varnoskPage.lines.length === 1' +
          ' && window.varnoskPage.waiting()', 'the line after the end to answer the first question');
        await driver.executeScript('window.localStorage.clear()');
      },

      // axe-core and night vision with the field shown (screen-reader mode).
      async accessibility_and_night_vision() {
        await driver.switchTo().defaultContent();
        await driver.get(`${origin}/index.html`);
        await driver.executeScript('window.localStorage.clear();' +
          'window.localStorage.setItem("varnosk.screenReader", "on")');
        await driver.navigate().refresh();
        await waiting();
        await driver.executeScript(fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8'));
        const violations = await driver.executeAsyncScript(
          'const done = arguments[arguments.length - 1];' +
          'axe.run(document).then((r) => done(r.violations.map((v) => v.id)), (e) => done([String(e)]));');
        if (violations.length > 0) {
          throw new Error(`axe-core: ${violations.join(', ')}`);
        }
        await driver.executeScript('window.localStorage.setItem("varnosk.nightVision", "on")');
        await driver.navigate().refresh();
        await waiting();
        await driver.actions().sendKeys('22').perform();
        const wrong = await driver.executeScript(`return (${nightColoursInPage})()`);
        if (wrong.length > 0) {
          throw new Error(`not dim red: ${wrong.join('; ')}`);
        }
        for (const selector of ['#answer-bar', '.switches']) {
          const element = await driver.findElement({ css: selector });
          const most = onlyRed(await element.takeScreenshot());
          if (most > 24) {
            throw new Error(`${selector} is drawn with green or blue up to ${most} of 255`);
          }
        }
        fs.writeFileSync(path.join(shots, 'phone-webkit-night_vision.png'),
          await driver.takeScreenshot(), 'base64');
        await driver.executeScript('window.localStorage.clear()');
      },
    };
    failures.push(...await runTests('phone webkit', tests, (name, test) => test()));
  } finally {
    if (driver) {
      await driver.quit().catch(() => {});
    }
    webkit.stop();
  }
  return failures;
}

(async () => {
  fs.mkdirSync(shots, { recursive: true });
  const timer = setTimeout(() => {
    console.error(`phone tests (${engine}): not done after 240 s`);
    process.exit(1);
  }, 240000);
  const folder = engine === 'webkit' ? scratchSite(siteDir) : siteDir;
  const server = await startServer(folder);
  let failures;
  try {
    failures = engine === 'webkit' ? await webkitTests(server.origin, folder)
      : await puppeteerTests(server.origin);
  } finally {
    await server.stop();
    if (folder !== siteDir) {
      fs.rmSync(folder, { recursive: true, force: true });
    }
  }
  clearTimeout(timer);
  console.log(rows.map((row) => `     ${row}`).join('\n'));
  console.log(failures.length === 0 ? `phone tests (${engine}): all passed`
    : `phone tests (${engine}): ${failures.length} failed: ${failures.join(', ')}`);
  process.exit(failures.length === 0 ? 0 : 1);
})().catch((error) => {
  console.error(`phone tests (${engine}): ${error.stack || error}`);
  process.exit(1);
});
