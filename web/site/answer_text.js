// What a phone's keyboard gives for a number, made into what the program reads. Keyboards put
// in the minus sign or a dash where a hyphen was meant, full-width digits and signs (a CJK
// keyboard), a no-break or ideographic blank, and the decimal comma of the device's locale;
// the program reads only ASCII digits, signs, the point and white space, and a character that
// begins no number stops every later read of the run. The terminal's own keys are never
// changed: only the answer field's lines go through here.

const MINUS = /[\u2010-\u2015\u2212\uFE58\uFE63\uFF0D]/g;
const PLUS = /[\uFE62\uFF0B]/g;
const BLANK = /[\u00A0\u1680\u2000-\u200A\u202F\u205F\u3000]/g;
const FULL_WIDTH = /[\uFF0C\uFF0E\uFF10-\uFF19]/g; // comma, point, digits

// The line in the characters the program reads. clockTime: whether it answers the clock-time
// question, which asks for "hours,mins": there a comma between two numbers is the separator it
// asks for, a blank; elsewhere a comma between digits is a decimal comma, a point.
export function plainAnswer(text, { clockTime = false } = {}) {
  const plain = text
    .replace(MINUS, '-')
    .replace(PLUS, '+')
    .replace(BLANK, ' ')
    .replace(FULL_WIDTH, (character) => String.fromCharCode(character.charCodeAt(0) - 0xfee0));
  return clockTime ? plain.replace(/([\d.])\s*,\s*(?=[+-]?[\d.])/g, '$1 ')
    : plain.replace(/(\d),(?=\d)/g, '$1.');
}

const READABLE = /[\d\s+\-.]/;

// The first character of the line that begins no number, so that the program would stop at it
// and every later read of the run with it: { character, index }, or null when there is none.
// An exponent's e after a digit or a point, and INF and NAN after a sign, go on with a number.
export function unreadable(text) {
  const characters = Array.from(text);
  let index = 0;
  for (let at = 0; at < characters.length; at += 1) {
    const character = characters[at];
    const before = characters[at - 1] ?? '';
    const word = characters.slice(at, at + 3).join('');
    if (READABLE.test(character) || (/[eE]/.test(character) && /[\d.]/.test(before))) {
      index += character.length;
      continue;
    }
    if (/[+-]/.test(before) && (word === 'INF' || word === 'NAN')) {
      at += 2;
      index += 3;
      continue;
    }
    return { character, index };
  }
  return null;
}

// The character in words for the field's warning: itself in quotes, and its code when it is no
// ASCII character (a blank or a dash that looks like another).
export function characterName(character) {
  const code = character.codePointAt(0);
  const shown = code < 0x20 || code === 0x7f ? '' : `"${character}" `;
  return code < 0x80 && shown ? shown.trim()
    : `${shown}(U+${code.toString(16).toUpperCase().padStart(4, '0')})`;
}
