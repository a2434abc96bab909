// The host of a run as the program's module calls it: each wait for keys is called once more as
// the module resumes (Asyncify enters the call again on its way back) and that second value is
// dropped. Keys typed ahead, the answer field's lines and resizes must reach the program in the
// order they came.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { terminalHost } from '../../site/terminal_host.js';

// Enough of xterm.js: writes are taken in later, in order, each one's callback called before
// the next is taken in.
function fakeTerminal() {
  const pending = [];
  const decoder = new TextDecoder();
  return {
    shown: '',
    cols: 80,
    rows: 25,
    resize(columns, rows) {
      this.cols = columns;
      this.rows = rows;
      this.shown += `<resized ${columns}x${rows}>`;
    },
    write(data, done) {
      if (pending.push({ data, done }) === 1) {
        setTimeout(() => {
          while (pending.length > 0) {
            const { data: text, done: then } = pending[0];
            this.shown += typeof text === 'string' ? text : decoder.decode(text);
            then?.();
            pending.shift();
          }
        }, 0);
      }
    },
  };
}

function startHost(store = { earlier: () => [], remember: () => {} }) {
  const terminal = fakeTerminal();
  const page = { timings: [], lines: [] };
  const run = terminalHost({ terminal, store, page });
  run.started();
  return { run, terminal, page };
}

// One wait for keys as the module makes it: wait on what keys returns, then, on resuming, call
// keys again and drop what it gives.
async function moduleKeys(host) {
  const got = await host.keys(512);
  host.keys(512);
  return typeof got === 'string' ? got : new TextDecoder().decode(got);
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 5));

test('keys typed ahead, while the program computes, reach its next wait in order', async () => {
  const { run } = startHost();
  run.host.keyReading(true);
  const first = moduleKeys(run.host);
  await settle();
  assert.equal(run.waiting(), true);
  run.typed('22 0\r');
  assert.equal(await first, '22 0\r');
  run.host.keyReading(false);
  run.typed('-5'); // typed before the next question is asked
  run.typed('\r');
  run.host.keyReading(true);
  assert.equal(await moduleKeys(run.host), '-5\r');
});

test('the break key ends the run after the keys of the line typed so far, not the lines after',
  async () => {
    const { run, terminal } = startHost();
    run.typed('-');
    run.typed('5\r1997\r6');
    run.breakKey();
    assert.equal(await moduleKeys(run.host), '-5');
    assert.equal(await moduleKeys(run.host), 'interrupt');
    await settle();
    assert.match(terminal.shown, /\^C$/);
  });

test('a whole line from the answer field is a bracketed paste then Enter', async () => {
  const { run } = startHost();
  run.line('22\t0');
  assert.equal(await moduleKeys(run.host), '\x1b[200~22\t0\x1b[201~\r');
});

test('a resize in a line waits for the program to take the line off, then comes before its drawing',
  async () => {
    const { run, terminal } = startHost();
    run.host.keyReading(true);
    const first = moduleKeys(run.host);
    await settle();
    run.resize(44, 12);
    assert.equal(await first, 'resize');
    assert.equal(terminal.cols, 80, 'resized before the line was taken off');
    run.host.write(1, new TextEncoder().encode('<off>'));
    assert.equal(run.host.columns(), 44);
    run.host.write(1, new TextEncoder().encode('<drawn>'));
    await settle();
    assert.equal(terminal.shown, '<off><resized 44x12><drawn>');
    assert.equal(terminal.cols, 44);
  });

test('a resize between lines is taken at once', async () => {
  const { run, terminal } = startHost();
  run.resize(50, 20);
  await settle();
  assert.equal(terminal.cols, 50);
});

test('the earlier answers and the answers filed are the store\'s', () => {
  const filed = [];
  const { run } = startHost({
    earlier: (question) => (question === 'enter day' ? ['15', '16'] : []),
    remember: (question, answer) => filed.push([question, answer]),
  });
  assert.deepEqual(run.host.answers('enter day'), ['15', '16']);
  run.host.keep('enter day', '17');
  assert.deepEqual(filed, [['enter day', '17']]);
});

test('a line given as a function of its question is made for the question that takes it', async () => {
  const { run } = startHost();
  run.host.question('first');
  run.line((question) => `for ${question}`);
  run.line((question) => `for ${question}`);
  assert.equal(await moduleKeys(run.host), '\x1b[200~for first\x1b[201~\r');
  run.host.question('second');
  assert.equal(await moduleKeys(run.host), '\x1b[200~for second\x1b[201~\r');
});

test('no keys at all are not the end of the input', async () => {
  const { run } = startHost();
  run.typed('');
  const first = moduleKeys(run.host);
  await settle();
  run.typed('1\r');
  assert.equal(await first, '1\r');
});
