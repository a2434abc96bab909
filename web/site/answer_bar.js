// The answer bar under the terminal: the keys that a phone's keyboard lacks (Earlier answer,
// Later answer, Now, End the run) and, on a touch screen or in screen-reader mode, a native text
// field that the phone's keyboard types into, so that the browser does composition, dictation
// and paste, and Enter hands the whole line to the run in the characters that the program reads
// (answer_text.js), once it holds none that would stop the run's reading.
import { EarlierAnswers } from './line_editor.js';
import { nowAnswers } from './now.js';
import { characterName, plainAnswer, unreadable } from './answer_text.js';

const UP = '\x1b[A';
const DOWN = '\x1b[B';
const END_OF_LINE = '\x05';
const KILL_TO_START = '\x15';

// The device's clock: the instant, and the zone of that instant in minutes east of Greenwich.
export function deviceClock() {
  const timeMs = Date.now();
  return { timeMs, zoneMinutes: -new Date(timeMs).getTimezoneOffset() };
}

// run: the run's host (typed, line, breakKey); store: the earlier answers; running(): whether
// a run goes on; startRun(): a new run; focusTerminal(); clock(): as deviceClock;
// clockTimeQuestion: the question at which Now answers.
export function answerBar({ run, store, running, startRun, focusTerminal, clock,
  clockTimeQuestion }) {
  const $ = (id) => document.getElementById(id);
  const form = $('answer-bar');
  const field = $('answer');
  const label = $('answer-label');
  const problem = $('answer-problem');
  const nowKey = $('now');
  let question = '';
  let recall = null; // the earlier answers of the question, stepped through in the field
  let warned = null; // the line whose unreadable character the field has told of
  let held = []; // the lines of a paste after one that was held back with a warning
  let draft = ''; // what such a paste left after its last line end, for the field after them

  const inField = () => form.classList.contains('field');
  const focusInput = () => (inField() ? field.focus() : focusTerminal());

  function step(direction) {
    if (!running()) {
      return;
    }
    if (!inField()) {
      run.typed(direction < 0 ? UP : DOWN);
      return;
    }
    recall ??= new EarlierAnswers(store.earlier(question));
    const text = recall.step(direction, field.value);
    if (text !== null) {
      field.value = text;
      field.setSelectionRange(text.length, text.length);
    }
  }

  // Before the first question (the program still loading) there is nothing to end: a tap then
  // does nothing, rather than end the run as soon as it starts.
  function endRun() {
    if (running() && question !== '') {
      field.value = '';
      run.breakKey();
    }
  }

  function answerNow() {
    if (!running() || question !== clockTimeQuestion) {
      return;
    }
    const { timeMs, zoneMinutes } = clock();
    if (inField()) {
      field.value = '';
    } else {
      run.typed(END_OF_LINE + KILL_TO_START); // whatever was typed gives way
    }
    for (const answer of nowAnswers(timeMs, zoneMinutes)) {
      run.line(answer);
    }
  }

  // The field's warning, or none: the character that the program cannot read, in words.
  function warn(found) {
    if (found === null) {
      field.removeAttribute('aria-invalid');
    } else {
      field.setAttribute('aria-invalid', 'true');
    }
    problem.hidden = found === null;
    problem.textContent = found === null ? ''
      : `varnosk cannot read ${characterName(found.character)}: it begins no number, so this` +
        ' answer and every later one of the run would go unread. Press Enter again to hand it' +
        ' in as it stands.';
  }

  // Hands lines in, in their ASCII forms (the comma as the question it answers reads it, once
  // the program takes the line). A line that still holds a character that begins no number
  // stays in the field with a warning, the lines after it held, until Enter hands it in.
  function handIn(lines) {
    // Before the first question, a line answers the first: the clock time.
    const answering = question === '' ? clockTimeQuestion : question;
    for (const [at, text] of lines.entries()) {
      const plain = plainAnswer(text, { clockTime: answering === clockTimeQuestion });
      const found = unreadable(plain);
      if (found && plain !== warned) {
        warned = plain;
        held = lines.slice(at + 1);
        field.value = plain;
        field.setSelectionRange(found.index, found.index + found.character.length);
        warn(found);
        return;
      }
      warned = null;
      run.line((asked) => plainAnswer(text, { clockTime: asked === clockTimeQuestion }));
    }
    held = [];
    field.value = draft;
    draft = '';
    warn(null);
  }

  // A line entered after the run has ended starts the next one and answers its first question,
  // as a line typed ahead into a terminal would.
  function enter(lines) {
    if (!running()) {
      startRun();
      if (!running()) {
        return;
      }
      if (lines.length === 1 && lines[0] === '') {
        field.value = draft; // Enter alone only starts it
        draft = '';
        return;
      }
    }
    handIn(lines);
  }

  form.addEventListener('submit', (event) => {
    event.preventDefault();
    const text = field.value;
    field.value = '';
    recall = null;
    enter([text, ...held]);
  });
  // The line mended: told again at Enter if it still holds such a character.
  field.addEventListener('input', () => {
    if (warned !== null && field.value !== warned) {
      warned = null;
      warn(null);
    }
  });
  field.addEventListener('keydown', (event) => {
    if (event.key === 'ArrowUp' || event.key === 'ArrowDown') {
      event.preventDefault();
      step(event.key === 'ArrowUp' ? -1 : 1);
    } else if (event.key === 'c' && event.ctrlKey && field.selectionStart === field.selectionEnd) {
      event.preventDefault(); // with nothing selected to copy, the break key
      endRun();
    }
  });

  // Lines pasted at once: each whole line is handed in as Enter would hand it, the part after
  // the last line end stays in the field (a text field itself would join them into one).
  field.addEventListener('paste', (event) => {
    const text = event.clipboardData?.getData('text/plain') ?? '';
    if (!/[\r\n]/.test(text)) {
      return;
    }
    event.preventDefault();
    const { value, selectionStart, selectionEnd } = field;
    const lines = (value.slice(0, selectionStart) + text).split(/\r\n|\r|\n/);
    const rest = lines.pop();
    recall = null;
    draft = rest + value.slice(selectionEnd);
    field.value = '';
    enter(lines);
    if (warned === null) {
      field.setSelectionRange(rest.length, rest.length);
    }
  });

  const keys = [
    ['earlier', () => step(-1)],
    ['later', () => step(1)],
    ['now', answerNow],
    ['end-run', endRun],
  ];
  for (const [id, action] of keys) {
    $(id).addEventListener('click', () => {
      action();
      focusInput();
    });
  }
  // The characters that a number keyboard may lack, put in at the field's cursor.
  for (const key of form.querySelectorAll('button[data-text]')) {
    key.addEventListener('click', () => {
      field.setRangeText(key.dataset.text, field.selectionStart, field.selectionEnd, 'end');
      field.focus();
    });
  }
  // A key pressed keeps the focus where it is, so that a phone's keyboard stays up.
  for (const key of form.querySelectorAll('button')) {
    key.addEventListener('mousedown', (event) => event.preventDefault());
  }

  return {
    focusInput,
    // Whether the phone's keyboard types into the field rather than into the terminal.
    useField(on) {
      form.classList.toggle('field', on);
      if (!on) {
        field.value = '';
        warned = null;
        held = [];
        draft = '';
        warn(null);
      }
    },
    asked(text) {
      question = text;
      recall = null;
      label.textContent = text || 'Answer';
      nowKey.disabled = text !== clockTimeQuestion;
    },
  };
}
