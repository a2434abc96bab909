// The page: varnosk's WebAssembly module in a terminal (xterm.js) of at most 80x25 cells. It
// puts together the terminal and its colours (theme.js), its size (scaling.js), the earlier
// answers (answer_store.js), the host of a run (terminal_host.js, with the line editor), the
// answer bar under the terminal (answer_bar.js), the last pass's results (pass_results.js and
// sky_picture.js), the touch scrolling of the scrollback (touch_scroll.js) and the reader's
// switches (settings.js), once the large files are in (loading.js), then starts a run; a new one
// starts on Enter after the end.
import {
  answersPerQuestion, clockTimeQuestion, colourNumbers, sgrForeground,
} from './program.js';
import { AnswerStore, STORAGE_KEY } from './answer_store.js';
import { answerBar, deviceClock } from './answer_bar.js';
import { fitTerminal, keepInView, MOST_COLUMNS, MOST_ROWS } from './scaling.js';
import { pageStorage, storedSwitch } from './settings.js';
import { terminalHost } from './terminal_host.js';
import { terminalTheme } from './theme.js';
import { runTranscript } from './transcript.js';
import { skyPicture } from './sky_picture.js';
import { bothFollow, passResults } from './pass_results.js';
import { touchScroll } from './touch_scroll.js';
import { fetchAll, loadingNotice, runScript } from './loading.js';
import { tonightPanel } from './tonight_panel.js';

const statusLine = document.getElementById('status');
const notices = new Set();

// What the tests and the benchmark read of the page: the runs so far, how long each answer
// took, whether the program waits for a line with nothing typed ahead, the lines handed to the
// program in this run; and the clock that the Now key reads.
const page = {
  failure: null, runs: 0, running: false, waiting: () => false, lines: [],
  clock: deviceClock,
};
window.varnoskPage = page;

function fail(text) {
  statusLine.textContent = text;
  statusLine.classList.add('failure');
  page.failure = text;
}

// A notice of the page, each said once a visit.
function notice(text) {
  if (!notices.has(text)) {
    notices.add(text);
    statusLine.textContent = [...notices].join(' ');
  }
}

// The terminal, the module's JavaScript and its WebAssembly, with the loading shown; resolves
// to the compiled module once the two scripts have run, or fails with the reason in words.
async function load() {
  const notice = loadingNotice(document.getElementById('loading'),
    document.getElementById('loading-bar'));
  page.loading = notice;
  try {
    const names = ['xterm.js', 'addon-unicode11.js', 'varnosk.js', 'varnosk.wasm'];
    const files = await fetchAll(names, notice.progress, window.varnoskFetched || {});
    const [terminalScript, widthsScript, moduleScript, wasm] = files;
    loaded = names.map((name, at) => [name, files[at]]);
    await runScript(terminalScript);
    await runScript(widthsScript);
    await runScript(moduleScript);
    if (typeof Terminal !== 'function' || typeof Unicode11Addon !== 'object' ||
        typeof createVarnosk !== 'function') {
      throw new Error('a file of the page is missing (xterm.js, addon-unicode11.js or varnosk.js)');
    }
    return await WebAssembly.compile(wasm);
  } finally {
    notice.done();
  }
}

async function start() {
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('This browser cannot run WebAssembly, which varnosk needs: try a newer browser.');
    return;
  }
  const storage = pageStorage();
  const constants = { colourNumbers, sgrForeground };
  const screenReader = storedSwitch(storage, 'varnosk.screenReader');
  const nightVision = storedSwitch(storage, 'varnosk.nightVision');
  // The reader's switches are kept at once, the program loading or not; what they change in the
  // terminal follows once it is there.
  const switchEffects = new Map();
  for (const [id, stored] of [['screen-reader', screenReader], ['night-vision', nightVision]]) {
    const box = document.getElementById(id);
    box.checked = stored.on;
    box.addEventListener('change', () => {
      stored.set(box.checked);
      switchEffects.get(id)?.(box.checked);
    });
  }
  document.documentElement.classList.toggle('night', nightVision.on);

  let compiledModule;
  try {
    compiledModule = await load();
  } catch (error) {
    fail(`varnosk could not be loaded: ${error.message}.`);
    return;
  } finally {
    keepOffline();
  }

  const terminal = new Terminal({
    cols: MOST_COLUMNS,
    rows: MOST_ROWS,
    cursorBlink: true,
    // What a smaller terminal pushes off its top stays there, and comes back when it grows.
    scrollback: 1000,
    // The screen that the program clears at the end of a run stays in the scrollback, to be
    // scrolled back to.
    scrollOnEraseInDisplay: true,
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace',
    fontSize: 16,
    screenReaderMode: screenReader.on,
    theme: terminalTheme(constants, { night: nightVision.on }),
    // The Unicode 11 widths below are set through an API that xterm.js still calls proposed.
    allowProposedApi: true,
  });
  // The widths of Unicode 11, as the line editor counts them: an emoji takes two cells (xterm.js
  // alone gives it one, and the cursor would fall a column short after it).
  terminal.loadAddon(new Unicode11Addon.Unicode11Addon());
  terminal.unicode.activeVersion = '11';
  const holder = document.getElementById('terminal');
  terminal.open(holder);
  page.terminal = terminal;

  // ---- The earlier answers ----
  const store = new AnswerStore({
    storage,
    limit: answersPerQuestion,
    refused: () =>
      notice('This browser does not let the page keep the answers: earlier answers will not' +
        ' be kept after this visit.'),
  });
  page.store = store;
  window.addEventListener('storage', (event) => {
    if (event.storageArea === storage && (event.key === null || event.key === STORAGE_KEY)) {
      store.changed(event.newValue === null); // another tab wrote
    }
  });

  // ---- A run, and the answer bar ----
  let bar = null;
  const run = terminalHost({ terminal, store, page, asked: (question) => bar?.asked(question) });
  page.waiting = run.waiting;
  run.host.failed = (error) => fail(`varnosk stopped with an error: ${error}`);
  // Where to look, and the list of the results, from what the program tells of each pass.
  Object.assign(run.host, bothFollow(skyPicture(document.getElementById('sky-picture')),
    passResults(document.getElementById('results'))));
  bar = answerBar({
    run, store, clockTimeQuestion,
    running: () => page.running,
    startRun: () => {
      if (page.failure === null) {
        runOnce();
      }
    },
    focusTerminal: () => terminal.focus(),
    clock: () => page.clock(),
  });
  bar.asked('');
  document.getElementById('forget').addEventListener('click', async () => {
    store.forget();
    notice('The earlier answers are forgotten.');
    bar.focusInput();
  });

  // ---- The terminal's size ----
  const barElement = document.getElementById('answer-bar');
  let layout = null;
  const fit = () => {
    const before = layout;
    layout = fitTerminal({ terminal, holder, bar: barElement, resize: run.resize });
    page.layout = layout;
    page.fontSize = layout.fontSize;
    const changed = (key) => before[key] !== layout[key];
    if (!before || ['fontSize', 'columns', 'rows', 'view'].some(changed)) {
      // Once the terminal has its new size.
      terminal.write('', () => keepInView({ holder, bar: barElement, ...layout }));
    }
  };
  window.addEventListener('resize', fit);
  window.visualViewport?.addEventListener('resize', fit);
  // The bar grown or shrunk (the field's warning shown or gone): the terminal fits again.
  let barHeight = null;
  new ResizeObserver(() => {
    const height = barElement.getBoundingClientRect().height;
    if (layout && barHeight !== null && height !== barHeight) {
      fit();
    }
    barHeight = height;
  }).observe(barElement);
  // Nothing scrolls the terminal's box (a browser bringing its hidden input into view would).
  holder.addEventListener('scroll', () => holder.scrollTo(0, 0));
  page.touchScroll = touchScroll({ terminal, holder });

  // On a touch screen and in screen-reader mode, the answers are typed into the field: the
  // terminal's own input then takes no focus (none is shown).
  const coarse = window.matchMedia('(pointer: coarse)');
  function useField() {
    const on = coarse.matches || screenReader.on;
    const moveFocus = on !== holder.classList.contains('answer-field');
    holder.classList.toggle('answer-field', on);
    bar.useField(on);
    if (moveFocus && layout) {
      fit();
      bar.focusInput();
    }
  }
  coarse.addEventListener('change', useField);
  holder.addEventListener('click', () => bar.focusInput());

  // ---- The switches ----
  switchEffects.set('screen-reader', (on) => {
    terminal.options.screenReaderMode = on;
    useField();
  });
  switchEffects.set('night-vision', (on) => {
    terminal.options.theme = terminalTheme(constants, { night: on });
    document.documentElement.classList.toggle('night', on);
  });
  for (const [id, stored] of [['screen-reader', screenReader], ['night-vision', nightVision]]) {
    switchEffects.get(id)(stored.on);
  }

  const wasmModule = Promise.resolve(compiledModule);

  tonightPanel({
    details: document.getElementById('tonight'), host: run.host, page, compiled: wasmModule,
    createVarnosk, typeLine: (text) => run.line(text), hereKey: document.getElementById('here'),
    colourNames: Object.fromEntries(Object.entries(colourNumbers).map(([name, n]) => [n, name])),
  });

  // A whole input through the program, as the tests compare it with the native program.
  page.runTranscript = async (input) => {
    const result = await runTranscript(createVarnosk, await wasmModule, input);
    const text = (bytes) => Array.from(bytes, (byte) => String.fromCharCode(byte)).join('');
    return { status: result.status, stdout: text(result.stdout), stderr: text(result.stderr) };
  };

  function ended(status) {
    page.running = false;
    page.lastStatus = status;
    run.ended();
    // On a row of its own, once the terminal has taken in all that was written (a ^C too).
    terminal.write('', () => {
      const column = terminal.buffer.active.cursorX;
      terminal.write(
        `\x1b[0m${column > 0 ? '\r\n' : ''}The run has ended (exit status ${status}).` +
          ' Press Enter to start a new one.'
      );
    });
  }

  async function runOnce() {
    page.running = true;
    page.runs += 1;
    page.lines = [];
    run.started();
    terminal.reset();
    let compiled;
    try {
      compiled = await wasmModule;
    } catch (error) {
      page.running = false;
      fail(`varnosk could not be loaded: ${error.message}.`);
      return;
    }
    try {
      await createVarnosk({
        varnoskHost: run.host,
        thisProgram: 'varnosk',
        preRun: [(module) => {
          module.ENV.TERM = 'xterm';
        }],
        instantiateWasm: (imports, receive) => {
          WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance));
          return {};
        },
        print: (text) => terminal.write(`${text}\r\n`),
        printErr: (text) => terminal.write(`${text}\r\n`),
        onExit: (status) => ended(status),
      });
    } catch (error) {
      page.running = false;
      fail(`varnosk could not be started: ${error}`);
    }
  }

  // Keys typed after a run has ended wait for Enter, which starts the next run: the line then
  // answers its first question and what follows it goes on, as a terminal's typed-ahead keys.
  let typedAfterEnd = '';
  terminal.onData((data) => {
    if (!page.running) {
      typedAfterEnd += data;
      const end = typedAfterEnd.indexOf('\r');
      if (end < 0 || page.failure !== null) {
        return;
      }
      // Enter alone only starts the run.
      const typed = end === 0 ? typedAfterEnd.replace(/^\r\n?/, '') : typedAfterEnd;
      typedAfterEnd = '';
      runOnce();
      if (typed !== '') {
        run.typed(typed);
      }
      return;
    }
    if (data.includes('\x03')) {
      run.breakKey();
      return;
    }
    run.typed(data);
  });

  fit();
  runOnce();
  bar.focusInput();
  // Back from the manual (the page kept as it was): the focus goes to where answers are typed,
  // not to the link that was followed.
  window.addEventListener('pageshow', (event) => {
    if (event.persisted) {
      bar.focusInput();
    }
  });
}

// The large files as the page loaded them: [name, bytes].
let loaded = [];

// Offline: the service worker keeps every file of the site and answers from its cache. It is
// registered once the page has loaded its large files, so that it finds them kept by the
// browser rather than fetching them a second time while the page still does: on a first visit
// the page hands it the large files itself, in a cache of their own (a browser may keep none
// of what the page fetched), which the worker checks against each file's content and removes.
async function keepOffline() {
  if ('serviceWorker' in navigator && window.isSecureContext) {
    if (!navigator.serviceWorker.controller && window.caches && loaded.length > 0) {
      const types = { js: 'text/javascript', wasm: 'application/wasm' };
      try {
        const cache = await caches.open('varnosk-loaded');
        await Promise.all(loaded.map(([name, bytes]) => cache.put(name, new Response(bytes,
          { headers: { 'Content-Type': types[name.split('.').pop()] } }))));
      } catch (error) {
        // the worker fetches them instead
      }
    }
    navigator.serviceWorker.register('service_worker.js').then(
      (registration) => {
        page.serviceWorker = registration;
      },
      (error) => {
        page.serviceWorkerError = String(error);
      }
    );
  }
}

start();
