// The host of a run in the terminal (the calls that platform/browser.cpp makes): the program
// writes to the terminal, and each read takes the keys typed, edited by the line editor up to
// the end of a line. Keys typed while the program computes wait in the queue, and so do the
// whole lines of the page's answer field.
import { LineEditor } from './line_editor.js';

// A line of the answer field: its text, or a function that gives it for the question it answers.
const wholeText = (whole, question) => (typeof whole === 'function' ? whole(question) : whole);

// asked(question): told of each question the program asks, and of '' when none is.
export function terminalHost({ terminal, store, page, asked = () => {} }) {
  const encoder = new TextEncoder();
  let queue = []; // typed and not yet taken by a read: { keys } or { whole } (a line)
  let question = ''; // the question that the next line answers, as the program named it
  let pendingBytes = null; // the rest of a line longer than the program's read
  let reading = null; // { resolve, size } while the program waits for a line
  let interrupted = false;
  let editor = null; // the line being edited
  let resizing = null; // { columns, rows } while the line is off the screen for a resize

  // The line that the queue ends, or null while the queue runs out first.
  function lineFromQueue() {
    while (queue.length > 0) {
      const [first] = queue;
      if (first.whole !== undefined) {
        queue.shift();
        return editor.whole(wholeText(first.whole, question));
      }
      const { line, rest } = editor.take(first.keys);
      if (rest === '') {
        queue.shift();
      } else {
        first.keys = rest;
      }
      if (line !== null) {
        return line;
      }
    }
    return null;
  }

  // Gives the program what it waits for: the break key, the end of input, or bytes of a line.
  function serve() {
    if (!reading || resizing) {
      return;
    }
    let answer = null;
    if (interrupted) {
      answer = 'interrupt';
    } else if (pendingBytes) {
      answer = pendingBytes.subarray(0, reading.size);
      pendingBytes = pendingBytes.length > reading.size ? pendingBytes.subarray(reading.size) : null;
    } else {
      if (!editor) {
        editor = new LineEditor({
          columns: terminal.cols,
          startColumn: terminal.buffer.active.cursorX % terminal.cols,
          earlier: store.earlier(question),
          write: (text) => terminal.write(text),
        });
      }
      const line = lineFromQueue();
      if (line === null) {
        return; // the line goes on: wait for more keys
      }
      editor = null;
      if (line === '') {
        answer = new Uint8Array(0);
      } else {
        store.remember(question, line.slice(0, -1));
        page.lines?.push(line.slice(0, -1));
        const bytes = encoder.encode(line);
        answer = bytes.subarray(0, reading.size);
        pendingBytes = bytes.length > reading.size ? bytes.subarray(reading.size) : null;
        page.lineSentAt = performance.now();
      }
    }
    const { resolve } = reading;
    reading = null;
    resolve(answer);
  }

  function nextLine(size) {
    return new Promise((resolve) => {
      if (page.lineSentAt !== undefined) {
        const answered = performance.now();
        const sent = page.lineSentAt;
        page.lineSentAt = undefined;
        // When the terminal has taken in all of the answer too.
        terminal.write('', () =>
          page.timings.push({ program: answered - sent, shown: performance.now() - sent })
        );
      }
      // The line's start column is known once the terminal has taken in all that was written
      // before it.
      terminal.write('', () => {
        reading = { resolve, size };
        serve();
      });
    });
  }

  const host = {
    isTerminal: () => true,
    write: (descriptor, bytes) => {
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
      asked(text);
    },
    // The module calls read once more as it resumes after a wait (Asyncify enters the call
    // again on its way back into the program) and drops what that call returns. The wait for a
    // line therefore begins only when the module waits on it (then): the repeated call starts
    // none, and so takes no line from the keys typed ahead.
    read: (descriptor, size) => ({
      then: (onLine, onFailure) => nextLine(size).then(onLine, onFailure),
    }),
  };

  const add = (item) => {
    queue.push(item);
    serve();
  };

  return {
    host,
    // Whether the program waits for a line with nothing typed ahead.
    waiting: () => reading !== null && queue.length === 0 && editor !== null && !resizing,
    question: () => question,
    started() {
      interrupted = false;
      question = '';
      asked('');
    },
    typed: (keys) => add({ keys }),
    // A whole line, as the answer field hands it in (or a function of the question that takes
    // it, giving the line): echoed, then taken as it stands.
    line: (text) => add({ whole: text }),
    // The terminal's new size. A line being typed is taken off the screen first and drawn again
    // at the cursor once the terminal has its new size (a turn of the phone, a keyboard
    // opened), so that no part of it is lost in the rewrap; keys typed meanwhile wait.
    resize(columns, rows) {
      if (columns === terminal.cols && rows === terminal.rows && !resizing) {
        return;
      }
      if (resizing) {
        resizing = { columns, rows };
        return;
      }
      resizing = { columns, rows };
      editor?.hide();
      terminal.write('', () => {
        terminal.resize(resizing.columns, resizing.rows);
        resizing = null;
        editor?.show({ columns: terminal.cols, startColumn: terminal.buffer.active.cursorX });
        serve();
      });
    },
    // As a terminal's break key: what was typed ahead is dropped, and the run ends at once if
    // it waits for input, else at its next read.
    breakKey() {
      queue = [];
      pendingBytes = null;
      interrupted = true;
      terminal.write('^C');
      serve();
    },
    ended() {
      editor = null;
      reading = null;
      queue = [];
      pendingBytes = null;
      question = '';
      asked('');
    },
  };
}
