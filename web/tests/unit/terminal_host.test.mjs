// The host of a run as the program's module calls it: each read that waits is called once more
// as the module resumes (Asyncify enters the call again on its way back) and that second value
// is dropped. Lines typed ahead, pasted at once or typed before their question, must each reach
// the read that waits on them, in order.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { terminalHost } from '../../site/terminal_host.js';

// Enough of xterm.js: writes are taken in later, their callbacks called in order.
function fakeTerminal() {
  return {
    shown: '',
    cols: 80,
    rows: 25,
    buffer: { active: { cursorX: 0 } },
    resize(columns, rows) {
      this.cols = columns;
      this.rows = rows;
      this.shown += `<resized ${columns}x${rows}>`;
    },
    write(text, done) {
      this.shown += text;
      if (done) {
        setTimeout(done, 0);
      }
    },
  };
}

function startHost() {
  const terminal = fakeTerminal();
  const store = { earlier: () => [], remember: () => {} };
  const page = { timings: [] };
  const run = terminalHost({ terminal, store, page });
  run.started();
  return { run, terminal };
}

// One read as the module makes it: wait on what read returns, then, on resuming, call read
// again and drop what it gives.
async function moduleRead(host) {
  const bytes = await host.read(0, 512);
  host.read(0, 512);
  return typeof bytes === 'string' ? bytes : new TextDecoder().decode(bytes);
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 5));

test('a paste of several lines answers the reads in order', async () => {
  const { run } = startHost();
  const first = moduleRead(run.host);
  await settle();
  run.typed('22 0\r-5\r1997\r');
  assert.equal(await first, '22 0\n');
  await settle(); // the program computes and shows its next question meanwhile
  assert.equal(await moduleRead(run.host), '-5\n');
  assert.equal(await moduleRead(run.host), '1997\n');
});

test('a line typed before its question waits for the read of that question', async () => {
  const { run } = startHost();
  const first = moduleRead(run.host);
  await settle();
  run.typed('22 0\r');
  assert.equal(await first, '22 0\n');
  run.typed('-5\r'); // typed while the program still works on the first answer
  await settle();
  assert.equal(await moduleRead(run.host), '-5\n');
  run.typed('1997');
  run.typed('\r');
  assert.equal(await moduleRead(run.host), '1997\n');
});

test('the break key typed ahead ends the run at its next read', async () => {
  const { run } = startHost();
  const first = moduleRead(run.host);
  await settle();
  run.typed('22 0\r');
  assert.equal(await first, '22 0\n');
  run.breakKey();
  await settle();
  assert.equal(await moduleRead(run.host), 'interrupt');
});

test('a whole line from the answer field reaches the read as it stood, a tab included', async () => {
  const { run, terminal } = startHost();
  const first = moduleRead(run.host);
  await settle();
  run.line('22\t0');
  run.line('-5');
  assert.equal(await first, '22\t0\n');
  assert.equal(await moduleRead(run.host), '-5\n');
  assert.match(terminal.shown, /22 0\r\n-5\r\n/); // the tab shown as a blank
});

test('a resize takes the line typed off the screen and draws it again; keys typed meanwhile wait',
  async () => {
    const { run, terminal } = startHost();
    const first = moduleRead(run.host);
    await settle();
    run.typed('19');
    run.resize(44, 12);
    run.typed('97\r'); // before the terminal has its new size
    const afterResize = terminal.shown.split('<resized 44x12>');
    assert.equal(afterResize.length, 1, 'resized before the erase was taken in');
    assert.equal(await first, '1997\n');
    const [before, after] = terminal.shown.split('<resized 44x12>');
    assert.match(before, /^19\r\x1b\[J$/); // erased from the line's start
    // Drawn again at the cursor (erasing below), then the rest typed after it.
    assert.equal(after, '\r19\x1b[J\r\x1b[2C97\r\n');
    assert.equal(terminal.cols, 44);
  });

test('a line given as a function of its question is made for the question that takes it', async () => {
  const { run, terminal } = startHost();
  run.host.question('first');
  run.line((question) => `for ${question}`);
  run.line((question) => `for ${question}`);
  assert.equal(await moduleRead(run.host), 'for first\n');
  run.host.question('second');
  assert.equal(await moduleRead(run.host), 'for second\n');
  assert.match(terminal.shown, /for first\r\nfor second\r\n/);
});
