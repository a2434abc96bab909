// The line being typed, edited as a terminal's line editor does: keys in, the line out once
// Enter ends it, and what the terminal must be sent to show each change. It knows nothing of
// the page: the terminal's writes go to the function it is given.

// The keys of the terminal build's editor, as the terminal sends them.
const KEYS = [
  ['\x1b[A', (e) => e.recall(-1)],
  ['\x1bOA', (e) => e.recall(-1)],
  ['\x1b[B', (e) => e.recall(1)],
  ['\x1bOB', (e) => e.recall(1)],
  ['\x1b[C', (e) => e.moveTo(e.cursor + 1)],
  ['\x1bOC', (e) => e.moveTo(e.cursor + 1)],
  ['\x1b[D', (e) => e.moveTo(e.cursor - 1)],
  ['\x1bOD', (e) => e.moveTo(e.cursor - 1)],
  ['\x1b[H', (e) => e.moveTo(0)],
  ['\x1bOH', (e) => e.moveTo(0)],
  ['\x1b[1~', (e) => e.moveTo(0)],
  ['\x1b[F', (e) => e.moveTo(e.text.length)],
  ['\x1bOF', (e) => e.moveTo(e.text.length)],
  ['\x1b[4~', (e) => e.moveTo(e.text.length)],
  ['\x1b[3~', (e) => e.deleteAt(e.cursor)],
  ['\x01', (e) => e.moveTo(0)],
  ['\x05', (e) => e.moveTo(e.text.length)],
  ['\x02', (e) => e.moveTo(e.cursor - 1)],
  ['\x06', (e) => e.moveTo(e.cursor + 1)],
  ['\x7f', (e) => e.deleteAt(e.cursor - 1)],
  ['\x08', (e) => e.deleteAt(e.cursor - 1)],
  ['\x15', (e) => e.killToStart()],
];

// Steps through the earlier answers to a question, oldest first, and back to the line that was
// being typed, as Up and Down do; the page's answer field steps through them the same way.
export class EarlierAnswers {
  constructor(earlier) {
    this.list = [...earlier];
    this.at = this.list.length; // the answer shown; the length: the line being typed
    this.draft = '';
  }

  // The line to show one step earlier (-1) or later (1) than the one shown, or null past
  // either end.
  step(step, shown) {
    const next = this.at + step;
    if (next < 0 || next > this.list.length) {
      return null;
    }
    if (this.at === this.list.length) {
      this.draft = shown;
    }
    this.at = next;
    return next === this.list.length ? this.draft : this.list[next];
  }
}

export class LineEditor {
  // columns: the terminal's width; startColumn: where the line starts on its row; earlier: the
  // earlier answers to the question, oldest first, as they are when the line starts;
  // write(text): to the terminal.
  constructor({ columns, startColumn, earlier, write }) {
    this.columns = columns;
    this.startColumn = startColumn;
    this.earlier = new EarlierAnswers(earlier);
    this.write = write;
    this.text = '';
    this.cursor = 0;
    this.shownCursor = 0; // where the terminal's cursor is, as an index of the line
  }

  // Applies keys to the line. Returns { line, rest }: line is null while the line goes on
  // (every key taken), the line with its '\n' once Enter ends it, '' for Ctrl-D on an empty
  // line (the end of input); rest is what was typed after it.
  take(keys) {
    while (keys.length > 0) {
      const plain = /^[^\x00-\x1f\x7f]+/.exec(keys);
      if (plain) {
        this.insert(plain[0]); // a whole pasted run at once: one write, not one per character
        keys = keys.slice(plain[0].length);
        continue;
      }
      const key = keys[0];
      if (key === '\r' || key === '\n') {
        keys = keys.slice(key === '\r' && keys[1] === '\n' ? 2 : 1);
        return { line: this.end(), rest: keys };
      }
      if (key === '\x04' && this.text === '') {
        return { line: '', rest: keys.slice(1) };
      }
      const known = KEYS.find(([sequence]) => keys.startsWith(sequence));
      if (known) {
        keys = keys.slice(known[0].length);
        known[1](this);
      } else if (key === '\x1b') {
        // Another escape sequence: dropped whole.
        keys = keys.slice(/^\x1b(\[[0-9;]*[\x40-\x7e]?|O.?)?/.exec(keys)[0].length);
      } else {
        keys = keys.slice(1); // another control character: nothing
      }
    }
    return { line: null, rest: '' };
  }

  // A whole line handed in at once (the page's answer field), ended as Enter ends it. Its
  // characters all go to the program; on the screen a tab is shown as a blank and another
  // control character as '?', one cell each.
  whole(text) {
    if (text !== '') {
      const [before, after] = [this.text.slice(0, this.cursor), this.text.slice(this.cursor)];
      this.insert(text.replace(/\t/g, ' ').replace(/[\x00-\x1f\x7f]/g, '?'));
      this.text = before + text + after;
    }
    return this.end();
  }

  end() {
    this.moveTo(this.text.length);
    this.write('\r\n');
    return `${this.text}\n`;
  }

  // Takes the line off the screen, the cursor left where it starts, before the terminal is
  // resized; show() draws it again in the new size.
  hide() {
    this.write(`${this.moveSequence(this.shownCursor, 0)}\x1b[J`);
    this.shownCursor = 0;
  }

  show({ columns, startColumn }) {
    this.columns = columns;
    this.startColumn = startColumn;
    this.redraw();
  }

  // Where index i of the line is on the screen, relative to the line's start row.
  place(index) {
    const offset = this.startColumn + index;
    return { row: Math.floor(offset / this.columns), column: offset % this.columns };
  }

  // The cursor's way from index from to index to of the line shown.
  moveSequence(from, to) {
    const a = this.place(from);
    const b = this.place(to);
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
  wrapAt(index) {
    return index > 0 && (this.startColumn + index) % this.columns === 0 ? ' \r' : '';
  }

  // Shows the line anew from its start, then puts the cursor at its place.
  redraw() {
    this.write(
      this.moveSequence(this.shownCursor, 0) +
        this.text +
        this.wrapAt(this.text.length) +
        '\x1b[J' +
        this.moveSequence(this.text.length, this.cursor)
    );
    this.shownCursor = this.cursor;
  }

  insert(text) {
    const atEnd = this.cursor === this.text.length && this.shownCursor === this.cursor;
    this.text = this.text.slice(0, this.cursor) + text + this.text.slice(this.cursor);
    this.cursor += text.length;
    if (atEnd) {
      this.write(text + this.wrapAt(this.text.length));
      this.shownCursor = this.cursor;
    } else {
      this.redraw();
    }
  }

  recall(step) {
    const text = this.earlier.step(step, this.text);
    if (text !== null) {
      this.text = text;
      this.cursor = this.text.length;
      this.redraw();
    }
  }

  moveTo(index) {
    const target = Math.max(0, Math.min(this.text.length, index));
    if (target !== this.cursor) {
      this.cursor = target;
      this.write(this.moveSequence(this.shownCursor, this.cursor));
      this.shownCursor = this.cursor;
    }
  }

  deleteAt(index) {
    if (index >= 0 && index < this.text.length) {
      this.text = this.text.slice(0, index) + this.text.slice(index + 1);
      this.cursor = index;
      this.redraw();
    }
  }

  killToStart() {
    this.text = this.text.slice(this.cursor);
    this.cursor = 0;
    this.redraw();
  }
}
