// The terminal's colours. The program names eight (black, blue, green, cyan, red, magenta,
// brown, light grey) and sends each as an SGR code; here each name has its dark and bright
// form, chosen so that every one shows at 4.5:1 or more on the black background (WCAG AA).
// Night vision shows everything in dim red on black, as observing apps do, so that the eyes
// stay adapted to the dark.

export const BACKGROUND = '#000000';

export const PALETTE = {
  black: ['#000000', '#808080'],
  blue: ['#6e6eff', '#9a9aff'],
  green: ['#00cd00', '#00ff00'],
  cyan: ['#00cdcd', '#00ffff'],
  red: ['#ff3b3b', '#ff7070'],
  magenta: ['#e040e0', '#ff70ff'],
  brown: ['#cdcd00', '#ffff00'],
  light_grey: ['#e5e5e5', '#ffffff'],
};

const NIGHT_RED = '#b80000';
const NIGHT_BRIGHT_RED = '#e00000';

// xterm.js's names of the eight SGR colours, 30 to 37.
const SGR_NAMES = ['black', 'red', 'green', 'yellow', 'blue', 'magenta', 'cyan', 'white'];

function luminance(hex) {
  const channel = (offset) => {
    const value = parseInt(hex.slice(offset, offset + 2), 16) / 255;
    return value <= 0.04045 ? value / 12.92 : ((value + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * channel(1) + 0.7152 * channel(3) + 0.0722 * channel(5);
}

export function contrastRatio(foreground, background) {
  const [light, dark] = [luminance(foreground), luminance(background)].sort((a, b) => b - a);
  return (light + 0.05) / (dark + 0.05);
}

// The theme for xterm.js: colourNumbers and sgrForeground as the program defines them.
export function terminalTheme({ colourNumbers, sgrForeground }, { night = false } = {}) {
  const theme = {
    background: BACKGROUND,
    foreground: night ? NIGHT_RED : PALETTE.light_grey[0],
    cursor: night ? NIGHT_RED : PALETTE.light_grey[0],
    cursorAccent: BACKGROUND,
    selectionBackground: night ? '#400000' : '#505050',
  };
  for (const [name, number] of Object.entries(colourNumbers)) {
    const sgrName = SGR_NAMES[sgrForeground[number] - 30];
    const bright = `bright${sgrName[0].toUpperCase()}${sgrName.slice(1)}`;
    const [dark, light] = PALETTE[name];
    theme[sgrName] = night && name !== 'black' ? NIGHT_RED : dark;
    theme[bright] = night ? NIGHT_BRIGHT_RED : light;
  }
  return theme;
}
