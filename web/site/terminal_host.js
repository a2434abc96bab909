// The host of a run in the terminal (the calls that platform/browser.cpp makes): the program
// writes to the terminal and edits each line itself from the terminal's keys, which wait here
// while it computes. The answer field's whole lines join them as bracketed pastes, each ended by
// Enter; the earlier answers are the store's.
const PASTE_BEGIN = '\x1b[200~';
const PASTE_END = '\x1b[201~';
// The page's timings, as performance marks and measures (the benchmark reads them).
export const BANNER_MARK = 'varnosk-banner';
export const PROGRAM_MEASURE = 'varnosk-answer-computed';
export const SHOWN_MEASURE = 'varnosk-answer-shown';

// asked(question): told of each question the program asks, and of '' when none is.
export function terminalHost({ terminal, store, page, asked = () => {} }) {
  const encoder = new TextEncoder();
  // Keys typed and not yet taken by the program: bytes, or a line of the answer field to make
  // for the question that takes it (a function of the question).
  let queue = [];
  let question = ''; // the question that the next line answers, as the program named it
  let reading = null; // { resolve, size } while the program waits for keys
  let lineOpen = false; // the program reads the keys of a line
  let interrupted = false;
  let resize = null; // { columns, rows, told } a new size that waits for the line to be off
  let columnsAhead = null; // the width taken, until the terminal has it
  // Once a page: a new run's host finds the banner's mark there already.
  let bannerWritten = performance.getEntriesByName(BANNER_MARK).length > 0;
  let lineSentAt = null; // when the line that the program reads now was handed to it

  function add(item) {
    if (typeof item !== 'function' && item.length === 0) {
      return; // no keys: never taken for the end of input
    }
    queue.push(item);
    serve();
  }

  const lineKeys = (text) => encoder.encode(`${PASTE_BEGIN}${text}${PASTE_END}\r`);

  // The bytes from the queue's start, at most size of them: a line made for its question only
  // when it comes first, so that the question is the one being read.
  function take(size) {
    if (typeof queue[0] === 'function') {
      queue[0] = lineKeys(queue[0](question));
    }
    const parts = [];
    let count = 0;
    while (queue.length > 0 && typeof queue[0] !== 'function' && count < size) {
      const part = queue[0].subarray(0, size - count);
      parts.push(part);
      count += part.length;
      if (part.length === queue[0].length) {
        queue.shift();
      } else {
        queue[0] = queue[0].subarray(part.length);
      }
    }
    const bytes = new Uint8Array(count);
    parts.reduce((at, part) => {
      bytes.set(part, at);
      return at + part.length;
    }, 0);
    return bytes;
  }

  // Gives the program what it waits for: the break key, a resize, or keys.
  function serve() {
    if (!reading) {
      return;
    }
    let answer;
    if (interrupted && queue.length === 0) {
      // Shown where the program has drawn the keys it took before it: at its wait.
      terminal.write('^C');
      answer = 'interrupt';
    } else if (resize && !resize.told) {
      resize.told = true; // the program takes the line off, then asks for the width
      answer = 'resize';
    } else if (queue.length > 0) {
      answer = take(reading.size);
    } else {
      return;
    }
    const { resolve } = reading;
    reading = null;
    resolve(answer);
  }

  // The terminal takes the new size once it has shown what was written before it.
  function takeSize({ columns, rows }) {
    columnsAhead = columns;
    terminal.write('', () => {
      terminal.resize(columns, rows);
      columnsAhead = null;
    });
  }

  function nextKeys(size) {
    return new Promise((resolve) => {
      // The program waits once the terminal has taken in all that it wrote.
      terminal.write('', () => {
        reading = { resolve, size };
        serve();
      });
    });
  }

  const host = {
    isTerminal: () => true,
    write: (descriptor, bytes) => {
      if (!bannerWritten) {
        bannerWritten = true;
        // The page's first text on the screen, a mark since the page was opened.
        terminal.write(bytes, () => performance.mark(BANNER_MARK));
      } else {
        terminal.write(bytes);
      }
      return 0;
    },
    question: (text) => {
      question = text;
      asked(text);
    },
    // The module calls keys once more as it resumes after a wait (Asyncify enters the call
    // again on its way back into the program) and drops what that call returns. The wait
    // therefore begins only when the module waits on it (then): the repeated call takes no
    // keys typed ahead.
    keys: (size) => ({
      then: (onKeys, onFailure) => nextKeys(size).then(onKeys, onFailure),
    }),
    // Without the program's editor (it does not read from here otherwise): the keys as typed.
    read: (descriptor, size) => ({
      then: (onKeys, onFailure) => nextKeys(size).then(onKeys, onFailure),
    }),
    keyReading: (on) => {
      lineOpen = on;
      if (on && lineSentAt !== null) {
        const start = lineSentAt;
        const answered = performance.now();
        lineSentAt = null;
        // From a line handed to the program to its next wait for keys, and to the terminal's
        // having drawn all of its answer too: the measures that the benchmark reads.
        terminal.write('', () => {
          performance.measure(PROGRAM_MEASURE, { start, end: answered });
          performance.measure(SHOWN_MEASURE, { start, end: performance.now() });
        });
      }
      if (!on && resize) {
        takeSize(resize);
        resize = null;
      }
    },
    lineRead: (text) => {
      page.lines?.push(text);
      lineSentAt = performance.now();
    },
    columns: () => {
      if (resize?.told) {
        takeSize(resize);
        resize = null;
      }
      return columnsAhead ?? terminal.cols;
    },
    answers: (asked) => store.earlier(asked),
    keep: (asked, answer) => store.remember(asked, answer),
  };

  return {
    host,
    // Whether the program waits for a line's keys with nothing typed ahead.
    waiting: () => reading !== null && lineOpen && queue.length === 0 && !resize,
    question: () => question,
    started() {
      interrupted = false;
      question = '';
      asked('');
    },
    typed: (keys) => add(encoder.encode(keys)),
    // A whole line, as the answer field hands it in (or a function of the question that takes
    // it, giving the line): typed as it stands, then Enter.
    line: (text) => add(typeof text === 'function' ? text : lineKeys(text)),
    // The terminal's new size. A line being typed is taken off the screen by the program first
    // and drawn again once the terminal has its new size (a turn of the phone, a keyboard
    // opened), so that no part of it is lost in the rewrap.
    resize(columns, rows) {
      if (resize) {
        Object.assign(resize, { columns, rows });
        return;
      }
      if (columns === terminal.cols && rows === terminal.rows && columnsAhead === null) {
        return;
      }
      if (!lineOpen) {
        takeSize({ columns, rows });
        return;
      }
      resize = { columns, rows, told: false };
      serve();
    },
    // As a terminal's break key: the keys of the line typed so far reach the program first (a
    // terminal's program would have read them as they came), the lines typed ahead after them
    // are dropped, and the run ends at its next wait for keys.
    breakKey() {
      const kept = [];
      for (const item of queue) {
        if (typeof item === 'function') {
          break; // a whole line of the answer field
        }
        const end = item.findIndex((byte) => byte === 13 || byte === 10);
        if (end < 0) {
          kept.push(item);
          continue;
        }
        kept.push(item.subarray(0, end));
        break;
      }
      queue = kept;
      interrupted = true;
      serve();
    },
    ended() {
      reading = null;
      lineOpen = false;
      resize = null;
      queue = [];
      question = '';
      asked('');
    },
  };
}
