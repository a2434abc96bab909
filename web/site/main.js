// The page: varnosk's WebAssembly module in an 80x25 terminal (xterm.js). It puts together the
// terminal and its colours (theme.js), its size (scaling.js), the earlier answers
// (answer_store.js), the host of a run (terminal_host.js, with the line editor) and the
// reader's switches (settings.js), then starts a run; a new one starts on Enter after the end.
import { answersPerQuestion, colourNumbers, sgrForeground } from './program.js';
import { AnswerStore, STORAGE_KEY } from './answer_store.js';
import { fitTerminal, narrowPortrait } from './scaling.js';
import { pageStorage, storedSwitch } from './settings.js';
import { terminalHost } from './terminal_host.js';
import { terminalTheme } from './theme.js';
import { runTranscript } from './transcript.js';
import { skyPicture } from './sky_picture.js';

const COLUMNS = 80;
const ROWS = 25;
const statusLine = document.getElementById('status');
const notices = new Set();

// What the tests and the benchmark read of the page: the runs so far, how long each answer
// took, whether the program waits for a line with nothing typed ahead.
const page = { failure: null, runs: 0, running: false, timings: [], waiting: () => false };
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

function start() {
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('This browser cannot run WebAssembly, which varnosk needs: try a newer browser.');
    return;
  }
  if (typeof Terminal !== 'function' || typeof createVarnosk !== 'function') {
    fail('varnosk could not be loaded: a file of the page is missing (xterm.js or varnosk.js).');
    return;
  }
  const storage = pageStorage();
  const constants = { colourNumbers, sgrForeground };
  const screenReader = storedSwitch(storage, 'varnosk.screenReader');
  const nightVision = storedSwitch(storage, 'varnosk.nightVision');

  const terminal = new Terminal({
    cols: COLUMNS,
    rows: ROWS,
    cursorBlink: true,
    scrollback: 0,
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace',
    fontSize: 16,
    screenReaderMode: screenReader.on,
    theme: terminalTheme(constants, { night: nightVision.on }),
  });
  const holder = document.getElementById('terminal');
  terminal.open(holder);
  page.terminal = terminal;

  const fit = () => {
    page.fontSize = fitTerminal(terminal, holder);
    if (narrowPortrait()) {
      notice('Turned sideways, the phone shows the terminal in larger letters.');
    }
  };
  fit();
  window.addEventListener('resize', fit);
  holder.addEventListener('click', () => terminal.focus());

  // ---- The switches ----
  const switches = [
    ['screen-reader', screenReader, (on) => {
      terminal.options.screenReaderMode = on;
    }],
    ['night-vision', nightVision, (on) => {
      terminal.options.theme = terminalTheme(constants, { night: on });
      document.documentElement.classList.toggle('night', on);
    }],
  ];
  for (const [id, stored, apply] of switches) {
    const box = document.getElementById(id);
    box.checked = stored.on;
    apply(stored.on);
    box.addEventListener('change', () => {
      stored.set(box.checked);
      apply(box.checked);
    });
  }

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
  document.getElementById('forget').addEventListener('click', async () => {
    store.forget();
    notice('The earlier answers are forgotten.');
    terminal.focus();
  });

  // ---- A run ----
  const run = terminalHost({ terminal, columns: COLUMNS, store, page });
  page.waiting = run.waiting;
  run.host.failed = (error) => fail(`varnosk stopped with an error: ${error}`);
  // Where to look, from the results that the program tells of each pass.
  Object.assign(run.host, skyPicture(document.getElementById('sky-picture')));

  const wasmModule = (async () => {
    const response = await fetch('varnosk.wasm');
    if (!response.ok) {
      throw new Error(`the file varnosk.wasm is missing (HTTP ${response.status})`);
    }
    return WebAssembly.compile(await response.arrayBuffer());
  })();
  wasmModule.catch(() => {}); // told when a run needs it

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
    const column = terminal.buffer.active.cursorX;
    terminal.write(
      `\x1b[0m${column > 0 ? '\r\n' : ''}The run has ended (exit status ${status}).` +
        ' Press Enter to start a new one.'
    );
  }

  async function runOnce() {
    page.running = true;
    page.runs += 1;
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

  terminal.onData((data) => {
    if (!page.running) {
      if (data.includes('\r') && page.failure === null) {
        runOnce();
      }
      return;
    }
    if (data.includes('\x03')) {
      run.breakKey();
      return;
    }
    run.typed(data);
  });

  runOnce();
  terminal.focus();
}

// Offline: the service worker keeps every file of the site and answers from its cache.
if ('serviceWorker' in navigator && window.isSecureContext) {
  navigator.serviceWorker.register('service_worker.js').then(
    (registration) => {
      page.serviceWorker = registration;
    },
    (error) => {
      page.serviceWorkerError = String(error);
    }
  );
}

start();
