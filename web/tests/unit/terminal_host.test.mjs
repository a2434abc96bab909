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
    buffer: { active: { cursorX: 0 } },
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
  const run = terminalHost({ terminal, columns: 80, store, page });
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
