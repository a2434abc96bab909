// The line editor of the page against a terminal: a table of key sequences, then random key
// sequences (seeded) against a plain model of the line, with what the editor wrote played on a
// small model of the terminal's screen.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { LineEditor } from '../../site/line_editor.js';

const COLUMNS = 80;

// Enough of a terminal for what the editor sends: text with the wrap at the right margin
// pending until the next character, CR, LF, cursor up/down/right, and erase below.
class Screen {
  constructor(startColumn) {
    this.rows = [[]];
    this.row = 0;
    this.column = startColumn;
    this.wrapPending = false;
  }

  cell(row) {
    while (this.rows.length <= row) {
      this.rows.push([]);
    }
    return this.rows[row];
  }

  play(text) {
    for (let i = 0; i < text.length; i += 1) {
      const ch = text[i];
      if (ch === '\x1b') {
        const sequence = /^\x1b\[(\d*)([ABCJ])/.exec(text.slice(i));
        assert.ok(sequence, `an unexpected escape sequence: ${JSON.stringify(text.slice(i))}`);
        const count = Number(sequence[1] || 1);
        this.wrapPending = false;
        if (sequence[2] === 'A') {
          this.row -= count;
          assert.ok(this.row >= 0, 'the cursor went above the line');
        } else if (sequence[2] === 'B') {
          this.row += count;
        } else if (sequence[2] === 'C') {
          this.column = Math.min(COLUMNS - 1, this.column + count);
        } else {
          this.cell(this.row).length = Math.min(this.cell(this.row).length, this.column);
          this.rows.length = this.row + 1;
        }
        i += sequence[0].length - 1;
      } else if (ch === '\r') {
        this.column = 0;
        this.wrapPending = false;
      } else if (ch === '\n') {
        this.row += 1;
        this.wrapPending = false;
      } else {
        if (this.wrapPending) {
          this.row += 1;
          this.column = 0;
          this.wrapPending = false;
        }
        const cells = this.cell(this.row);
        while (cells.length < this.column) {
          cells.push(' ');
        }
        cells[this.column] = ch;
        if (this.column === COLUMNS - 1) {
          this.wrapPending = true;
        } else {
          this.column += 1;
        }
      }
    }
  }

  // The line as shown from its start column, blanks at its end trimmed.
  line(startColumn) {
    const text = this.rows
      .map((cells, row) => {
        const full = cells.concat(Array(COLUMNS - cells.length).fill(' ')).join('');
        return row === 0 ? full.slice(startColumn) : full;
      })
      .join('');
    return text.replace(/ +$/, '');
  }
}

function editorOn(startColumn, earlier = []) {
  const screen = new Screen(startColumn);
  const editor = new LineEditor({
    columns: COLUMNS,
    startColumn,
    earlier,
    write: (text) => screen.play(text),
  });
  return { editor, screen };
}

const LEFT = '\x1b[D';
const RIGHT = '\x1b[C';
const UP = '\x1b[A';
const DOWN = '\x1b[B';

test('key sequences give the line that the terminal build gives', () => {
  const earlier = ['21 30', '-5'];
  const cases = [
    ['plain text', '22 0\r', '22 0\n'],
    ['CR LF is one Enter', '1\r\n', '1\n'],
    ['LF alone ends the line', '1\n', '1\n'],
    ['Backspace and DEL', 'abc\x7f\x08d\r', 'ad\n'],
    ['Left, then a key in the middle', `13${LEFT}2\r`, '123\n'],
    ['Home and End in both forms', `bc\x1b[Ha\x1b[F!\x1bOHz\x1bOF.\r`, 'zabc!.\n'],
    ['Ctrl-A, Ctrl-E, Ctrl-B, Ctrl-F', `bd\x01a\x05e\x02\x02\x06c\r`, 'abdce\n'],
    ['Delete under the cursor', `abc\x1b[H\x1b[3~\r`, 'bc\n'],
    ['Delete at the end is nothing', 'abc\x1b[3~\r', 'abc\n'],
    ['Ctrl-U kills to the start', `garbage${LEFT}${LEFT}\x15\r`, 'ge\n'],
    ['Left at the start and Right at the end stay', `${LEFT}a${RIGHT}${RIGHT}\r`, 'a\n'],
    ['Up brings back the latest answer', `${UP}\r`, '-5\n'],
    ['Up twice, the one before', `${UP}${UP}\r`, '21 30\n'],
    ['Up beyond the oldest stays there', `${UP}${UP}${UP}\r`, '21 30\n'],
    ['Down past the latest, the line typed', `7${UP}${DOWN}\r`, '7\n'],
    ['SS3 arrows', `\x1bOA\x1bOA\x1bOB\r`, '-5\n'],
    ['an unknown escape sequence is dropped whole', 'a\x1b[5~b\x1b[1;5Dc\r', 'abc\n'],
    ['another control character is nothing', 'a\x07\x1ab\r', 'ab\n'],
    ['Ctrl-D on a line with text is nothing', 'a\x04\r', 'a\n'],
    ['Ctrl-D on an empty line is the end of input', '\x04', ''],
  ];
  for (const [what, keys, line] of cases) {
    const { editor, screen } = editorOn(30, earlier);
    const taken = editor.take(keys);
    assert.equal(taken.line, line, what);
    assert.equal(taken.rest, '', what);
    if (line !== '') {
      assert.equal(screen.line(30).trimEnd(), line.slice(0, -1).trimEnd(), `${what}: the screen`);
    }
  }
});

test('a line goes on until Enter, and what follows Enter is left for the next read', () => {
  const { editor } = editorOn(0);
  assert.deepEqual(editor.take('12'), { line: null, rest: '' });
  assert.deepEqual(editor.take(' 5\r-5\r'), { line: '12 5\n', rest: '-5\r' });
});

// A seeded generator (mulberry32): the same sequences on every run.
function generator(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

test('random key sequences: the line, the screen and the cursor as a plain model says', () => {
  const random = generator(20250125);
  const pick = (list) => list[Math.floor(random() * list.length)];
  const earlier = ['0', '1990', 'x'.repeat(150), '12 30'];
  for (let round = 0; round < 400; round += 1) {
    const startColumn = pick([0, 1, 29, 30, 40, 78, 79]);
    const { editor, screen } = editorOn(startColumn, earlier);
    let text = [];
    let cursor = 0;
    let recalled = earlier.length;
    let draft = [];
    const keys = [];
    for (let step = 0; step < 40; step += 1) {
      const roll = random();
      let key;
      if (roll < 0.45) {
        key = 'ab1 -.'.repeat(8).slice(0, 1 + Math.floor(random() * (random() < 0.1 ? 48 : 4)));
        text.splice(cursor, 0, ...key);
        cursor += key.length;
      } else {
        const [sequence, apply] = pick([
          [LEFT, () => { cursor = Math.max(0, cursor - 1); }],
          [RIGHT, () => { cursor = Math.min(text.length, cursor + 1); }],
          ['\x01', () => { cursor = 0; }],
          ['\x1b[F', () => { cursor = text.length; }],
          ['\x7f', () => {
            if (cursor > 0) {
              text.splice(cursor - 1, 1);
              cursor -= 1;
            }
          }],
          ['\x1b[3~', () => {
            if (cursor < text.length) {
              text.splice(cursor, 1);
            }
          }],
          ['\x15', () => {
            text = text.slice(cursor);
            cursor = 0;
          }],
          [UP, () => {
            if (recalled > 0) {
              if (recalled === earlier.length) {
                draft = text;
              }
              recalled -= 1;
              text = [...earlier[recalled]];
              cursor = text.length;
            }
          }],
          [DOWN, () => {
            if (recalled < earlier.length) {
              recalled += 1;
              text = recalled === earlier.length ? draft : [...earlier[recalled]];
              cursor = text.length;
            }
          }],
          ['\x1b[6~', () => {}],
        ]);
        key = sequence;
        apply();
      }
      keys.push(key);
      const taken = editor.take(key);
      const context = `round ${round}, start ${startColumn}, keys ${JSON.stringify(keys)}`;
      assert.equal(taken.line, null, context);
      assert.equal(editor.text, text.join(''), context);
      assert.equal(editor.cursor, cursor, context);
      assert.equal(screen.line(startColumn), text.join('').replace(/ +$/, ''), `${context}: the screen`);
      const offset = startColumn + cursor;
      assert.deepEqual([screen.row, screen.column, screen.wrapPending],
        [Math.floor(offset / COLUMNS), offset % COLUMNS, false], `${context}: the cursor`);
    }
    assert.equal(editor.take('\r').line, `${text.join('')}\n`);
  }
});
