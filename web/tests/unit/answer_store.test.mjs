// The answer store of the page: what it keeps per question, two tabs on one storage, and a
// storage that is full or refused.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { AnswerStore, STORAGE_KEY } from '../../site/answer_store.js';

// A Storage of one origin, shared by the tabs that open it; refuse() makes it throw as a full
// or closed one does.
class FakeStorage {
  constructor() {
    this.values = new Map();
    this.refusal = null;
  }

  getItem(key) {
    if (this.refusal === 'all') {
      throw new Error('SecurityError');
    }
    return this.values.has(key) ? this.values.get(key) : null;
  }

  setItem(key, value) {
    if (this.refusal) {
      throw new Error('QuotaExceededError');
    }
    this.values.set(key, String(value));
  }

  removeItem(key) {
    this.values.delete(key);
  }
}

const stored = (storage) => JSON.parse(storage.values.get(STORAGE_KEY));

test('what is kept per question: no empty line, no repeat of the last, the oldest dropped', () => {
  const storage = new FakeStorage();
  const store = new AnswerStore({ storage, limit: 3 });
  for (const line of ['1', '1', '  ', '', '2', '1', '3', '4']) {
    store.remember('question a', line);
  }
  store.remember('', 'no question');
  assert.deepEqual(store.earlier('question a'), ['1', '3', '4']);
  assert.deepEqual(stored(storage), { 'question a': ['1', '3', '4'] });
  // A reload reads them back; a damaged or foreign value starts afresh.
  assert.deepEqual(new AnswerStore({ storage, limit: 3 }).earlier('question a'), ['1', '3', '4']);
  for (const damaged of ['{', '[1,2]', '"text"', '{"q": "not a list"}', '{"q": [1, "a"]}']) {
    storage.values.set(STORAGE_KEY, damaged);
    const store2 = new AnswerStore({ storage, limit: 3 });
    assert.deepEqual(store2.earlier('q'), damaged.includes('"a"') ? ['a'] : [], damaged);
  }
});

// Two tabs of one storage, each told of the other's writes as the storage event does.
function twoTabs() {
  const storage = new FakeStorage();
  const tabs = [0, 1].map(() => new AnswerStore({ storage, limit: 1000 }));
  const tell = (other) => tabs[other].changed(!storage.values.has(STORAGE_KEY));
  return { storage, tabs, tell };
}

test('two tabs answering in turn keep both tabs\' answers', () => {
  const { storage, tabs, tell } = twoTabs();
  for (let i = 0; i < 20; i += 1) {
    tabs[i % 2].remember('question c', `${i}`);
    tell(1 - (i % 2));
  }
  assert.deepEqual(stored(storage)['question c'], Array.from({ length: 20 }, (_, i) => `${i}`));
  assert.deepEqual(tabs[0].earlier('question c'), stored(storage)['question c']);
});

test('a write that crosses another tab\'s is mended when that tab is told of it', () => {
  const { storage, tabs, tell } = twoTabs();
  // Both tabs read the same stored state; the second one's write lands last and, in a browser
  // without a storage mutex, could carry its stale read: here it overwrites the first's.
  tabs[0].remember('question b', '6');
  const before = JSON.stringify({});
  storage.values.set(STORAGE_KEY, before);
  tabs[1].answers = {};
  tabs[1].remember('question b', '7');
  assert.deepEqual(stored(storage)['question b'], ['7']);
  tell(0); // the first tab hears of the second's write and stores its own answer again
  assert.deepEqual(stored(storage)['question b'].sort(), ['6', '7']);
  tell(1);
  assert.deepEqual(tabs[1].earlier('question b').sort(), ['6', '7']);
});

test('forgetting in one tab is not undone by the other', () => {
  const { storage, tabs, tell } = twoTabs();
  tabs[0].remember('q', 'a');
  tell(1);
  tabs[1].remember('q', 'b');
  tell(0);
  tabs[1].forget();
  tell(0);
  tabs[0].remember('other', 'c');
  assert.deepEqual(stored(storage), { other: ['c'] });
});

test('a storage full or refused leaves the answers for the visit and is told once', () => {
  for (const refusal of ['full', 'all']) {
    const storage = new FakeStorage();
    storage.refusal = refusal;
    let told = 0;
    const store = new AnswerStore({ storage, limit: 10, refused: () => { told += 1; } });
    store.remember('q', '1');
    store.remember('q', '2');
    store.changed(false);
    store.forget();
    store.remember('q', '3');
    assert.deepEqual(store.earlier('q'), ['3'], refusal);
    assert.equal(told, 1, refusal);
  }
  let told = 0;
  const none = new AnswerStore({ storage: null, limit: 10, refused: () => { told += 1; } });
  none.remember('q', '1');
  assert.deepEqual(none.earlier('q'), ['1']);
  assert.equal(told, 1);
});
