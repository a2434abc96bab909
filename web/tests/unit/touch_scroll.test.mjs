// A flick's speed from the finger's newest moves, and its way after the finger leaves.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { coasting, flickSpeed } from '../../site/touch_scroll.js';

test('the speed comes from the newest 100 ms of the drag, upward positive', () => {
  const samples = [{ y: 500, time: 0 }, { y: 480, time: 400 }, { y: 400, time: 450 },
    { y: 300, time: 500 }];
  assert.equal(flickSpeed(samples), (480 - 300) / 100);
  assert.equal(flickSpeed([{ y: 300, time: 0 }, { y: 360, time: 50 }]), -1.2);
  assert.equal(flickSpeed([{ y: 300, time: 7 }]), 0);
});

test('a flick slows and stops, the same way in steps of any size', () => {
  const walk = (ms) => {
    const flick = coasting(2);
    let total = 0;
    let steps = 0;
    for (let px = flick.step(ms); px !== null; px = flick.step(ms)) {
      total += px;
      steps += 1;
    }
    return { total, time: steps * ms };
  };
  const fine = walk(1);
  const coarse = walk(16);
  assert.ok(fine.total > 300 && fine.total < 700, `${fine.total} px`);
  assert.ok(Math.abs(fine.total - coarse.total) < 10, `${fine.total} and ${coarse.total}`);
  assert.ok(fine.time > 500 && fine.time < 2000, `${fine.time} ms`);
  assert.equal(coasting(0.01).step(16), null); // too slow to move at all
});
