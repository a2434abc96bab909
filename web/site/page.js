// The page: varnosk's WebAssembly module in an 80x25 terminal (xterm.js). The program writes to
// the terminal and reads standard input through the host below (platform/browser.cpp calls it);
// the page edits the line being typed, as a terminal's line editor does, and keeps the earlier
// answers of each question in the browser's storage.
'use strict';

(function () {
  const COLUMNS = 80;
  const ROWS = 25;
  const STORAGE_KEY = 'varnosk.answers';
  const ANSWERS_PER_QUESTION = 1000; // as the terminal build keeps
  const statusLine = document.getElementById('status');

  function fail(text) {
    statusLine.textContent = text;
    statusLine.classList.add('failure');
    window.varnoskPage.failure = text;
  }

  // What the tests and the benchmark read of the page: whether the program waits for a line
  // with nothing typed ahead, the runs so far, and how long each answer took.
  window.varnoskPage = { failure: null, runs: 0, running: false, timings: [] };
  window.varnoskPage.waiting = () => reading !== null && keys === '' && edit !== null;

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('This browser cannot run WebAssembly, which varnosk needs: try a newer browser.');
    return;
  }
  if (typeof Terminal !== 'function' || typeof createVarnosk !== 'function') {
    fail('varnosk could not be loaded: a file of the page is missing (xterm.js or varnosk.js).');
    return;
  }

  // ---- The terminal: 80x25 in a terminal's colours, its font scaled to the page's width ----

  const terminal = new Terminal({
    cols: COLUMNS,
    rows: ROWS,
    cursorBlink: true,
    scrollback: 0,
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace',
    fontSize: 16,
    theme: {
      background: '#000000',
      foreground: '#e5e5e5',
      cursor: '#e5e5e5',
      black: '#000000',
      red: '#cd0000',
      green: '#00cd00',
      yellow: '#cdcd00',
      blue: '#0000ee',
      magenta: '#cd00cd',
      cyan: '#00cdcd',
      white: '#e5e5e5',
      brightBlack: '#7f7f7f',
      brightRed: '#ff0000',
      brightGreen: '#00ff00',
      brightYellow: '#ffff00',
      brightBlue: '#5c5cff',
      brightMagenta: '#ff00ff',
      brightCyan: '#00ffff',
      brightWhite: '#ffffff',
    },
  });
  const holder = document.getElementById('terminal');
  terminal.open(holder);
  window.varnoskPage.terminal = terminal;

  // The largest font size (at most 16 px) at which the 80 columns fit the holder's width.
  function scaleToWidth() {
    const available = holder.clientWidth;
    let size = 16;
    terminal.options.fontSize = size;
    const screen = holder.querySelector('.xterm-screen');
    while (size > 4 && screen && screen.getBoundingClientRect().width > available) {
      size -= 0.5;
      terminal.options.fontSize = size;
    }
  }
  scaleToWidth();
  window.addEventListener('resize', scaleToWidth);
  holder.addEventListener('click', () => terminal.focus());

  // ---- The earlier answers of each question, in the browser's storage ----

  function loadAnswers() {
    try {
      const stored = JSON.parse(window.localStorage.getItem(STORAGE_KEY) || '{}');
      return stored && typeof stored === 'object' ? stored : {};
    } catch (error) {
      return {};
    }
  }
  let answers = loadAnswers();

  function remember(question, line) {
    if (!question || /^\s*$/.test(line)) {
      return; // an empty line answers nothing; the question waits on
    }
    const list = answers[question] || (answers[question] = []);
    if (list[list.length - 1] === line) {
      return; // the same answer again adds nothing to recall
    }
    list.push(line);
    if (list.length > ANSWERS_PER_QUESTION) {
      list.splice(0, list.length - ANSWERS_PER_QUESTION);
    }
    try {
      window.localStorage.setItem(STORAGE_KEY, JSON.stringify(answers));
    } catch (error) {
      // storage full or closed to the page: the answers stay for this visit only
    }
  }

  document.getElementById('forget').addEventListener('click', () => {
    answers = {};
    window.localStorage.removeItem(STORAGE_KEY);
    statusLine.textContent = 'The earlier answers are forgotten.';
    terminal.focus();
  });

  // ---- The line being typed ----
  // Keys typed while the program computes wait in the queue; a read of the program takes them
  // from there, edited, up to the end of a line, as the terminal build's line editor does.

  let keys = ''; // typed and not yet taken by a read
  let question = ''; // the question that the next line answers, as the program named it
  let pendingBytes = null; // the rest of a line longer than the program's read
  let reading = null; // { resolve, size } while the program waits for a line
  let interrupted = false;
  let edit = null; // the line being edited: { text, cursor, startColumn, shown, recall, draft }

  const encoder = new TextEncoder();

  // Where index i of the line is on the screen, relative to the line's start row.
  function place(index) {
    const offset = edit.startColumn + index;
    return { row: Math.floor(offset / COLUMNS), column: offset % COLUMNS };
  }

  // Moves the cursor from index from to index to of the line shown.
  function moveSequence(from, to) {
    const a = place(from);
    const b = place(to);
    let sequence = '\r';
    if (b.row < a.row) {
      sequence += `\x1b[${a.row - b.row}A`;
    } else if (b.row > a.row) {
      sequence += `\x1b[${b.row - a.row}B`;
    }
    if (b.column > 0) {
      sequence += `\x1b[${b.column}C`;
    }
    return sequence;
  }

  // After text that ends exactly at the right margin, the cursor waits there for the wrap: a
  // blank written then moves it to the next row, where it is then taken back to the start.
  function wrapAt(index) {
    return index > 0 && (edit.startColumn + index) % COLUMNS === 0 ? ' \r' : '';
  }

  // Shows the line anew from its start, then puts the cursor at its place.
  function redraw() {
    const sequence =
      moveSequence(edit.shownCursor, 0) +
      edit.text +
      wrapAt(edit.text.length) +
      '\x1b[J' +
      moveSequence(edit.text.length, edit.cursor);
    terminal.write(sequence);
    edit.shownCursor = edit.cursor;
  }

  function insert(text) {
    const atEnd = edit.cursor === edit.text.length && edit.shownCursor === edit.cursor;
    edit.text = edit.text.slice(0, edit.cursor) + text + edit.text.slice(edit.cursor);
    edit.cursor += text.length;
    if (atEnd) {
      terminal.write(text + wrapAt(edit.text.length));
      edit.shownCursor = edit.cursor;
    } else {
      redraw();
    }
  }

  function recall(step) {
    const list = answers[question] || [];
    const next = edit.recall + step;
    if (next < 0 || next > list.length) {
      return;
    }
    if (edit.recall === list.length) {
      edit.draft = edit.text;
    }
    edit.recall = next;
    edit.text = next === list.length ? edit.draft : list[next];
    edit.cursor = edit.text.length;
    redraw();
  }

  // The keys of the terminal build's editor; anything else of an escape sequence is dropped.
  const KEYS = [
    ['\x1b[A', () => recall(-1)],
    ['\x1bOA', () => recall(-1)],
    ['\x1b[B', () => recall(1)],
    ['\x1bOB', () => recall(1)],
    ['\x1b[C', () => moveTo(edit.cursor + 1)],
    ['\x1bOC', () => moveTo(edit.cursor + 1)],
    ['\x1b[D', () => moveTo(edit.cursor - 1)],
    ['\x1bOD', () => moveTo(edit.cursor - 1)],
    ['\x1b[H', () => moveTo(0)],
    ['\x1bOH', () => moveTo(0)],
    ['\x1b[1~', () => moveTo(0)],
    ['\x1b[F', () => moveTo(edit.text.length)],
    ['\x1bOF', () => moveTo(edit.text.length)],
    ['\x1b[4~', () => moveTo(edit.text.length)],
    ['\x1b[3~', () => deleteAt(edit.cursor)],
    ['\x01', () => moveTo(0)],
    ['\x05', () => moveTo(edit.text.length)],
    ['\x02', () => moveTo(edit.cursor - 1)],
    ['\x06', () => moveTo(edit.cursor + 1)],
    ['\x7f', () => deleteAt(edit.cursor - 1)],
    ['\x08', () => deleteAt(edit.cursor - 1)],
    ['\x15', () => killToStart()],
  ];

  function moveTo(index) {
    const target = Math.max(0, Math.min(edit.text.length, index));
    if (target !== edit.cursor) {
      edit.cursor = target;
      terminal.write(moveSequence(edit.shownCursor, edit.cursor));
      edit.shownCursor = edit.cursor;
    }
  }

  function deleteAt(index) {
    if (index >= 0 && index < edit.text.length) {
      edit.text = edit.text.slice(0, index) + edit.text.slice(index + 1);
      edit.cursor = index;
      redraw();
    }
  }

  function killToStart() {
    edit.text = edit.text.slice(edit.cursor);
    edit.cursor = 0;
    redraw();
  }

  // Applies the queued keys to the line; the line, when Enter (or Ctrl-D on an empty line)
  // ends it, else null.
  function applyKeys() {
    while (keys.length > 0) {
      const plain = /^[^\x00-\x1f\x7f]+/.exec(keys);
      if (plain) {
        insert(plain[0]); // a whole pasted run at once: one write, not one per character
        keys = keys.slice(plain[0].length);
        continue;
      }
      const key = keys[0];
      if (key === '\r' || key === '\n') {
        keys = keys.slice(key === '\r' && keys[1] === '\n' ? 2 : 1);
        moveTo(edit.text.length);
        terminal.write('\r\n');
        return edit.text + '\n';
      }
      if (key === '\x04' && edit.text === '') {
        keys = keys.slice(1);
        return '';
      }
      const known = KEYS.find(([sequence]) => keys.startsWith(sequence));
      if (known) {
        keys = keys.slice(known[0].length);
        known[1]();
      } else if (key === '\x1b') {
        const sequence = /^\x1b(\[[0-9;]*[\x40-\x7e]?|O.?)?/.exec(keys)[0];
        keys = keys.slice(sequence.length);
      } else {
        keys = keys.slice(1); // another control character: nothing
      }
    }
    return null;
  }

  function startLine() {
    const buffer = terminal.buffer.active;
    const list = answers[question] || [];
    edit = {
      text: '',
      cursor: 0,
      shownCursor: 0,
      startColumn: buffer.cursorX % COLUMNS,
      recall: list.length,
      draft: '',
    };
  }

  // Gives the program what it waits for: the break key, the end of input, or bytes of a line.
  function serve() {
    if (!reading) {
      return;
    }
    let answer = null;
    if (interrupted) {
      answer = 'interrupt';
    } else if (pendingBytes) {
      answer = pendingBytes.subarray(0, reading.size);
      pendingBytes = pendingBytes.length > reading.size ? pendingBytes.subarray(reading.size) : null;
    } else {
      if (!edit) {
        startLine();
      }
      const line = applyKeys();
      if (line === null) {
        return; // the line goes on: wait for more keys
      }
      edit = null;
      if (line === '') {
        answer = new Uint8Array(0);
      } else {
        remember(question, line.slice(0, -1));
        const bytes = encoder.encode(line);
        answer = bytes.subarray(0, reading.size);
        pendingBytes = bytes.length > reading.size ? bytes.subarray(reading.size) : null;
        window.varnoskPage.lineSentAt = performance.now();
      }
    }
    const { resolve } = reading;
    reading = null;
    resolve(answer);
  }

  // ---- A run ----

  const host = {
    isTerminal: () => true,
    write: (descriptor, bytes) => {
      const page = window.varnoskPage;
      if (page.bannerAt === undefined) {
        page.bannerAt = null;
        terminal.write(bytes, () => {
          page.bannerAt = performance.now(); // since the page was opened
        });
      } else {
        terminal.write(bytes);
      }
      return 0;
    },
    question: (text) => {
      question = text;
    },
    read: (descriptor, size) =>
      new Promise((resolve) => {
        const page = window.varnoskPage;
        if (page.lineSentAt !== undefined) {
          const answered = performance.now();
          const sent = page.lineSentAt;
          page.lineSentAt = undefined;
          // When the terminal has taken in all of the answer too.
          terminal.write('', () => page.timings.push({ program: answered - sent,
                                                       shown: performance.now() - sent }));
        }
        // The line's start column is known once the terminal has taken in all that was
        // written before it.
        terminal.write('', () => {
          reading = { resolve, size };
          serve();
        });
      }),
    failed: (error) => fail(`varnosk stopped with an error: ${error}`),
  };

  const wasmModule = (async () => {
    const response = await fetch('varnosk.wasm');
    if (!response.ok) {
      throw new Error(`the file varnosk.wasm is missing (HTTP ${response.status})`);
    }
    return WebAssembly.compile(await response.arrayBuffer());
  })();

  function ended(status) {
    const page = window.varnoskPage;
    page.running = false;
    page.lastStatus = status;
    edit = null;
    reading = null;
    keys = '';
    pendingBytes = null;
    const column = terminal.buffer.active.cursorX;
    terminal.write(
      `\x1b[0m${column > 0 ? '\r\n' : ''}The run has ended (exit status ${status}).` +
        ' Press Enter to start a new one.'
    );
  }

  async function run() {
    const page = window.varnoskPage;
    page.running = true;
    page.runs += 1;
    interrupted = false;
    question = '';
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
        varnoskHost: host,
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
    if (!window.varnoskPage.running) {
      if (data.includes('\r') && window.varnoskPage.failure === null) {
        run();
      }
      return;
    }
    const breakAt = data.indexOf('\x03');
    if (breakAt >= 0) {
      // As a terminal's break key: what was typed ahead is dropped, and the run ends at once
      // if it waits for input, else at its next read.
      keys = '';
      pendingBytes = null;
      interrupted = true;
      terminal.write('^C');
      serve();
      return;
    }
    keys += data;
    serve();
  });

  run();
  terminal.focus();
})();
