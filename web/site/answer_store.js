// The earlier answers of each question, kept in the browser's storage (one JSON object of
// question -> answers, oldest first) so that Up brings them back after a reload. Every write
// merges with what is stored, and a tab whose answer another tab's crossing write lost stores
// it again when told of that write, so that two tabs answering at once lose nothing. Storage
// that is full or refused leaves the answers in memory for this visit, and says so once.

export const STORAGE_KEY = 'varnosk.answers';
// How many of this visit's latest answers are watched for another tab's write crossing them.
const GIVEN_KEPT = 100;

function parsed(text) {
  try {
    const value = JSON.parse(text || '{}');
    if (!value || typeof value !== 'object' || Array.isArray(value)) {
      return {};
    }
    const answers = {};
    for (const [question, list] of Object.entries(value)) {
      if (Array.isArray(list)) {
        answers[question] = list.filter((answer) => typeof answer === 'string');
      }
    }
    return answers;
  } catch (error) {
    return {}; // another program's or a damaged value: started afresh
  }
}

// Adds an answer to a question's list: not an empty one, not the last one again, the oldest
// dropped beyond the limit. Returns whether the list changed.
function added(answers, question, line, limit) {
  const list = answers[question] || (answers[question] = []);
  if (list[list.length - 1] === line) {
    return false;
  }
  list.push(line);
  if (list.length > limit) {
    list.splice(0, list.length - limit);
  }
  return true;
}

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

export class AnswerStore {
  // storage: a Storage (localStorage), or null where the browser refuses one; limit: the
  // answers kept per question; refused(): told once when the answers cannot be kept.
  constructor({ storage, limit, refused = () => {} }) {
    this.storage = storage;
    this.limit = limit;
    this.refusedOnce = refused;
    this.kept = storage !== null;
    this.answers = {};
    this.given = []; // this visit's answers, stored again if another tab's write loses them
    if (storage === null) {
      this.refuse();
    } else {
      this.reload();
    }
  }

  refuse() {
    this.kept = false;
    const tell = this.refusedOnce;
    this.refusedOnce = () => {};
    tell();
  }

  // What is stored now (another tab may have written since).
  read() {
    try {
      return parsed(this.storage.getItem(STORAGE_KEY));
    } catch (error) {
      this.refuse();
      return null;
    }
  }

  reload() {
    if (this.kept) {
      const stored = this.read();
      if (stored !== null) {
        this.answers = stored;
      }
    }
  }

  earlier(question) {
    return this.answers[question] || [];
  }

  write(answers) {
    try {
      this.storage.setItem(STORAGE_KEY, JSON.stringify(answers));
      return true;
    } catch (error) {
      this.refuse(); // full, or closed to the page: the answers stay for this visit only
      return false;
    }
  }

  // Adds the answer to what is stored now and writes it back; false when it cannot be kept.
  merge(question, line) {
    const stored = this.read();
    if (stored === null) {
      return false;
    }
    added(stored, question, line, this.limit);
    if (!this.write(stored)) {
      return false;
    }
    this.answers = stored; // the other tabs' answers too, the one just given last
    return true;
  }

  // Keeps an answer to a question, in memory and in the storage, merged with what the other
  // tabs have stored.
  remember(question, line) {
    if (!question || /^\s*$/.test(line)) {
      return; // an empty line answers nothing; the question waits on
    }
    added(this.answers, question, line, this.limit);
    this.given.push([question, line]);
    if (this.given.length > GIVEN_KEPT) {
      this.given.shift();
    }
    if (this.kept) {
      this.merge(question, line);
    }
  }

  // Another tab wrote (the storage event): its answers come in, and any of this visit's own
  // that its write crossed and overwrote are stored again. A removal is that tab's forgetting.
  changed(removed) {
    if (removed) {
      this.answers = {};
      this.given = [];
      return;
    }
    const stored = this.kept ? this.read() : null;
    if (stored === null) {
      return;
    }
    const lost = this.given.filter(([question, line]) => !(stored[question] || []).includes(line));
    for (const [question, line] of lost) {
      added(stored, question, line, this.limit);
    }
    if (lost.length === 0 || this.write(stored)) {
      this.answers = stored;
    }
  }

  forget() {
    this.answers = {};
    this.given = [];
    if (this.kept) {
      try {
        this.storage.removeItem(STORAGE_KEY);
      } catch (error) {
        this.refuse();
      }
    }
  }
}
