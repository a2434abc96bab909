// The terminal keeps its 80x25 cells; its font is the largest (at most 16 px) at which the whole
// terminal fits both the width of its holder and the height of the viewport, so that a phone
// held either way shows it whole. Pinch zoom stays the reader's.

const LARGEST_PX = 16;
const SMALLEST_PX = 4;
const STEP_PX = 0.25;

export function fitTerminal(terminal, holder) {
  const screen = holder.querySelector('.xterm-screen');
  if (!screen) {
    return LARGEST_PX;
  }
  const width = holder.clientWidth;
  const height = document.documentElement.clientHeight;
  const fits = () => {
    const box = screen.getBoundingClientRect();
    return box.width <= width && box.height <= height;
  };
  terminal.options.fontSize = LARGEST_PX;
  if (fits()) {
    return LARGEST_PX;
  }
  // The cells grow nearly in proportion with the font: start at the proportional size, then
  // step down to one that fits.
  const box = screen.getBoundingClientRect();
  let size = Math.min(width / box.width, height / box.height) * LARGEST_PX;
  size = Math.max(SMALLEST_PX, Math.floor(size / STEP_PX) * STEP_PX);
  terminal.options.fontSize = size;
  while (size > SMALLEST_PX && !fits()) {
    size -= STEP_PX;
    terminal.options.fontSize = size;
  }
  return size;
}

// Whether the view is a narrow portrait one, where turning the phone shows larger letters.
export function narrowPortrait() {
  const { clientWidth, clientHeight } = document.documentElement;
  return clientWidth < 600 && clientHeight > clientWidth;
}
