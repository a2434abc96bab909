// A finger dragged on the terminal scrolls its scrollback, and a flick goes on with momentum,
// slowing as a phone's lists do. A drag that the scrollback cannot follow (none kept, or at its
// end) is left to the browser, which scrolls the page, and two fingers are a pinch: the reader's.

const FRICTION_PER_MS = 0.996; // the flick's speed kept after each millisecond
const STOPPED_PX_PER_MS = 0.03;
const NEWEST_MOVES_MS = 100; // the moves that give a flick its speed

// The flick's way after the finger leaves: speed (px/ms) falls by the friction; step(ms) gives
// the px to move over ms, or null once it has stopped.
export function coasting(speed) {
  let now = speed;
  return {
    step(ms) {
      if (Math.abs(now) < STOPPED_PX_PER_MS) {
        return null;
      }
      const kept = FRICTION_PER_MS ** ms;
      // The distance over ms as the speed decays, the integral of now * kept^t.
      const distance = now * (kept - 1) / Math.log(FRICTION_PER_MS);
      now *= kept;
      return distance;
    },
  };
}

// The speed of the newest moves (px/ms), from { y, time } samples, oldest first.
export function flickSpeed(samples) {
  const last = samples[samples.length - 1];
  const first = samples.find((sample) => last.time - sample.time <= NEWEST_MOVES_MS);
  const ms = last.time - first.time;
  return ms > 0 ? (first.y - last.y) / ms : 0;
}

// terminal: xterm.js; holder: its element. The rows scrolled are whole: what is dragged short
// of a row is kept for the next move.
export function touchScroll({ terminal, holder }) {
  let samples = null; // the finger's { y, time } in this drag
  let pending = 0; // px dragged and not yet a whole row
  let frame = 0;

  const rowHeight = () => {
    const screen = holder.querySelector('.xterm-screen');
    return screen ? screen.getBoundingClientRect().height / terminal.rows : 16;
  };
  // Whether the scrollback can move by px (later rows for px > 0).
  const canScroll = (px) => {
    const buffer = terminal.buffer.active;
    return px > 0 ? buffer.viewportY < buffer.baseY : buffer.viewportY > 0;
  };
  // Scrolls by px; false when the scrollback is at its end that way.
  function scrollBy(px) {
    if (!canScroll(px)) {
      pending = 0;
      return false;
    }
    pending += px;
    const height = rowHeight();
    const rows = Math.trunc(pending / height);
    if (rows !== 0) {
      pending -= rows * height;
      terminal.scrollLines(rows);
    }
    return true;
  }
  const stop = () => {
    cancelAnimationFrame(frame);
    frame = 0;
  };

  holder.addEventListener('touchstart', (event) => {
    stop();
    pending = 0;
    samples = event.touches.length === 1
      ? [{ y: event.touches[0].clientY, time: performance.now() }] : null;
  }, { passive: true });

  holder.addEventListener('touchmove', (event) => {
    if (!samples || event.touches.length !== 1) {
      samples = null;
      return;
    }
    const y = event.touches[0].clientY;
    const px = samples[samples.length - 1].y - y; // a finger moving up shows later rows
    samples.push({ y, time: performance.now() });
    if (samples.length > 20) {
      samples.shift();
    }
    if (px !== 0 && scrollBy(px) && event.cancelable) {
      event.preventDefault(); // the scrollback moved: the page does not
    }
  }, { passive: false });

  holder.addEventListener('touchend', (event) => {
    if (!samples || samples.length < 2) {
      samples = null;
      return;
    }
    // A finger that rested before it left gives no flick.
    samples.push({ y: samples[samples.length - 1].y, time: performance.now() });
    const flick = coasting(flickSpeed(samples));
    samples = null;
    let before = performance.now();
    const coast = (time) => {
      const px = flick.step(Math.min(time - before, 50));
      before = time;
      frame = px !== null && scrollBy(px) ? requestAnimationFrame(coast) : 0;
    };
    frame = requestAnimationFrame(coast);
  });
  holder.addEventListener('touchcancel', () => {
    samples = null;
  });

  return {
    // Whether a flick still moves the scrollback.
    coasting: () => frame !== 0,
  };
}
