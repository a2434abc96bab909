// The host of a run in the terminal (the calls that platform/browser.cpp makes): the program
// writes to the terminal, and each read takes the keys typed, edited by the line editor up to
// the end of a line. Keys typed while the program computes wait in the queue.
import { LineEditor } from './line_editor.js';

export function terminalHost({ terminal, columns, store, page }) {
  const encoder = new TextEncoder();
  let keys = ''; // typed and not yet taken by a read
  let question = ''; // the question that the next line answers, as the program named it
  let pendingBytes = null; // the rest of a line longer than the program's read
  let reading = null; // { resolve, size } while the program waits for a line
  let interrupted = false;
  let editor = null; // the line being edited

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
      if (!editor) {
        editor = new LineEditor({
          columns,
          startColumn: terminal.buffer.active.cursorX % columns,
          earlier: store.earlier(question),
          write: (text) => terminal.write(text),
        });
      }
      const { line, rest } = editor.take(keys);
      keys = rest;
      if (line === null) {
        return; // the line goes on: wait for more keys
      }
      editor = null;
      if (line === '') {
        answer = new Uint8Array(0);
      } else {
        store.remember(question, line.slice(0, -1));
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
    },
    // The module calls read once more as it resumes after a wait (Asyncify enters the call
    // again on its way back into the program) and drops what that call returns. The wait for a
    // line therefore begins only when the module waits on it (then): the repeated call starts
    // none, and so takes no line from the keys typed ahead.
    read: (descriptor, size) => ({
      then: (onLine, onFailure) => nextLine(size).then(onLine, onFailure),
    }),
  };

  return {
    host,
    // Whether the program waits for a line with nothing typed ahead.
    waiting: () => reading !== null && keys === '' && editor !== null,
    started() {
      interrupted = false;
      question = '';
    },
    typed(data) {
      keys += data;
      serve();
    },
    // As a terminal's break key: what was typed ahead is dropped, and the run ends at once if
    // it waits for input, else at its next read.
    breakKey() {
      keys = '';
      pendingBytes = null;
      interrupted = true;
      terminal.write('^C');
      serve();
    },
    ended() {
      editor = null;
      reading = null;
      keys = '';
      pendingBytes = null;
    },
  };
}
