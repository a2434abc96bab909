// The terminal's size for the screen it has. A window that holds 80x25 cells at a comfortable
// font keeps them, the font as large as fits (at most 16 px). A smaller one (a phone) gets as
// many columns as fit at the comfortable font, never fewer than 40, the font as large as those
// columns allow, and the rows that fit the visible height at that font: the program's output
// does not depend on the width, the terminal wraps it. The visible height is that of the visual
// viewport (which a phone's keyboard shrinks), less the heading above the terminal and the
// answer bar below it; when that leaves too few rows, the heading scrolls off instead. Pinch
// zoom stays the reader's.

export const LARGEST_PX = 16;
export const COMFORTABLE_PX = 13;
const SMALLEST_PX = 4;
const STEP_PX = 0.25;
export const MOST_COLUMNS = 80;
export const MOST_ROWS = 25;
export const FEWEST_COLUMNS = 40;
const FEWEST_ROWS = 2; // the question and the line typed
// Fewer rows than this below the heading, and the heading gives its room to the terminal.
const ROWS_WITH_HEADING = 10;

const clamp = (value, low, high) => Math.max(low, Math.min(high, value));

// The font (px), columns and rows for a width and height in CSS px; cell(px) gives the size
// of one cell at a font, { width, height }.
export function chooseSize({ width, height, cell }) {
  const fonts = [];
  for (let px = LARGEST_PX; px >= SMALLEST_PX; px -= STEP_PX) {
    fonts.push(px);
  }
  const fitsWidth = (columns, px) => columns * cell(px).width <= width;
  for (const px of fonts.filter((size) => size >= COMFORTABLE_PX)) {
    if (fitsWidth(MOST_COLUMNS, px) && MOST_ROWS * cell(px).height <= height) {
      return { fontSize: px, columns: MOST_COLUMNS, rows: MOST_ROWS };
    }
  }
  const columns = clamp(Math.floor(width / cell(COMFORTABLE_PX).width), FEWEST_COLUMNS,
    MOST_COLUMNS);
  const fontSize = fonts.find((px) => fitsWidth(columns, px)) ?? SMALLEST_PX;
  const rows = clamp(Math.floor(height / cell(fontSize).height), FEWEST_ROWS, MOST_ROWS);
  return { fontSize, columns, rows };
}

// The size for the page as it stands: above, the height of what is above the terminal in the
// page; below, of what must show under it; view, the visible height. headingShown tells
// whether the heading stays on the screen.
export function chooseLayout({ width, view, above, below, cell }) {
  const withHeading = chooseSize({ width, height: view - above - below, cell });
  if (withHeading.rows >= ROWS_WITH_HEADING || above <= 0) {
    return { ...withHeading, headingShown: true };
  }
  const without = chooseSize({ width, height: view - below, cell });
  return without.rows > withHeading.rows ? { ...without, headingShown: false }
    : { ...withHeading, headingShown: true };
}

// The height of an element with its margins.
function outerHeight(element) {
  if (!element || element.hidden) {
    return 0;
  }
  const style = getComputedStyle(element);
  return element.getBoundingClientRect().height + parseFloat(style.marginTop) +
    parseFloat(style.marginBottom);
}

// Fits the terminal (in holder) to the page, bar being what must show under it; resize(columns,
// rows) gives the terminal its new size (the run's host, which keeps the line typed). Returns
// the layout chosen. The cells are measured in the terminal itself, at each font tried.
export function fitTerminal({ terminal, holder, bar, resize }) {
  const screen = holder.querySelector('.xterm-screen');
  const viewport = window.visualViewport;
  const view = viewport ? viewport.height : document.documentElement.clientHeight;
  const measured = new Map();
  const cell = (px) => {
    if (!measured.has(px)) {
      terminal.options.fontSize = px;
      const box = screen.getBoundingClientRect();
      measured.set(px, { width: box.width / terminal.cols, height: box.height / terminal.rows });
    }
    return measured.get(px);
  };
  const above = holder.getBoundingClientRect().top + window.scrollY;
  const layout = chooseLayout({ width: holder.clientWidth, view, above, below: outerHeight(bar),
    cell });
  terminal.options.fontSize = layout.fontSize;
  resize(layout.columns, layout.rows);
  return { ...layout, view, above };
}

// Scrolls the page so that the terminal and the bar under it are on the screen (in the visual
// viewport, which a keyboard shrinks), from the top of the page when the heading fits too, else
// from the terminal's top: a heading that does not fit goes off the screen whole, never half.
export function keepInView({ holder, bar, headingShown }) {
  const viewport = window.visualViewport;
  const viewTop = viewport ? viewport.offsetTop : 0;
  const viewBottom = viewTop + (viewport ? viewport.height : document.documentElement.clientHeight);
  const top = headingShown ? -window.scrollY : holder.getBoundingClientRect().top;
  const bottom = (bar && !bar.hidden ? bar : holder).getBoundingClientRect().bottom;
  if (!headingShown || top < viewTop || bottom - top > viewBottom - viewTop) {
    window.scrollBy(0, top - viewTop);
  } else if (bottom > viewBottom) {
    window.scrollBy(0, bottom - viewBottom);
  }
}
