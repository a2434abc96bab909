// Where to look: once a pass has printed its altitude and azimuth, a compass with the azimuth
// (counted from north through east) and a side view with the altitude above or below the
// horizon, said in words as the picture's text alternative too. The values come from the
// program field by field (the host calls pass and result), never from the terminal's text; a
// pass ended by a fault, and a pass under way, show none.

const SVG = 'http://www.w3.org/2000/svg';

// The digits as printed ("-34.323643") in tenths of a degree, rounded half away from zero as
// a person rounds what the screen shows; null for a text that is no number ("+INF", "-NAN").
export function tenthsOf(text) {
  const found = /^([+-]?)(\d{1,6})(?:\.(\d*))?$/.exec(text);
  if (!found) {
    return null;
  }
  const [, sign, whole, fraction = ''] = found;
  const tenths = Number(whole) * 10 + Number(fraction[0] || '0') + ((fraction[1] || '0') >= '5' ? 1 : 0);
  return sign === '-' && tenths !== 0 ? -tenths : tenths;
}

const degrees = (tenths) => `${Math.floor(tenths / 10)}.${tenths % 10}°`;

// From north or south, whichever is nearer, toward east or west: as one turns to face it.
function azimuthWords(tenths) {
  const points = { 0: 'due north', 900: 'due east', 1800: 'due south', 2700: 'due west' };
  if (points[tenths]) {
    return points[tenths];
  }
  if (tenths < 900) {
    return `${degrees(tenths)} east of north`;
  }
  if (tenths < 1800) {
    return `${degrees(1800 - tenths)} east of south`;
  }
  if (tenths < 2700) {
    return `${degrees(tenths - 1800)} west of south`;
  }
  return `${degrees(3600 - tenths)} west of north`;
}

function altitudeWords(tenths) {
  if (tenths === 0) {
    return 'on the horizon';
  }
  if (Math.abs(tenths) === 900) {
    return tenths > 0 ? 'straight overhead' : 'straight down';
  }
  return `${degrees(Math.abs(tenths))} ${tenths > 0 ? 'above' : 'below'} the horizon`;
}

// The direction of a pass's altitude and azimuth as printed: both in tenths of a degree (the
// azimuth from 0 to 359.9, a full turn being north again) and in words; null when either is
// no number or out of its range. The program's own words for it, where it gave them
// ("north-east, azimuth 44.7 deg, 34.3 deg below the horizon", the compass point as --tonight
// names it), make the sentence, with degree signs.
export function direction(altitudeText, azimuthText, programWords) {
  const altitude = tenthsOf(altitudeText);
  let azimuth = tenthsOf(azimuthText);
  if (altitude === null || azimuth === null || Math.abs(altitude) > 900 || azimuth < 0 ||
    azimuth > 3600) {
    return null;
  }
  azimuth %= 3600;
  const words = { azimuth: azimuthWords(azimuth), altitude: altitudeWords(altitude) };
  // Straight up or down, the azimuth points nowhere.
  let sentence = `${words.azimuth}, ${words.altitude}`;
  if (Math.abs(altitude) === 900) {
    sentence = words.altitude;
  } else if (programWords) {
    sentence = programWords.replace(/ deg\b/g, '°');
    // The captions in the same words and digits: under the compass its point and the degrees,
    // under the side view the altitude.
    const [point, azimuthPart, altitudePart] = sentence.split(', ');
    words.azimuth = `${point} ${azimuthPart.replace('azimuth ', '')}`;
    words.altitude = altitudePart;
  }
  return { altitude, azimuth, words, sentence };
}

// Follows the passes as the program tells them (the host's pass and result calls): show gets
// null when a pass begins and, when it ends, its direction, or null after a fault or when the
// pass printed no altitude and azimuth.
export function passDirections(show) {
  let results = new Map();
  return {
    pass(event) {
      const found = results;
      results = new Map();
      if (event !== 'ends' || found.has('fault') || !found.has('altitude_degrees') ||
        !found.has('azimuth_degrees')) {
        show(null);
        return;
      }
      show(direction(found.get('altitude_degrees'), found.get('azimuth_degrees'),
        found.get('direction')));
    },
    result(field, text) {
      results.set(field, text);
    },
  };
}

// ---- The picture ----

const COMPASS = { x: 70, y: 66, radius: 42 };
const SIDE = { x: 175, y: 66, radius: 46 };

// An SVG element with its attributes, appended to parent (Tonight's chart draws with it too).
export function element(name, attributes, parent) {
  const made = document.createElementNS(SVG, name);
  for (const [key, value] of Object.entries(attributes)) {
    made.setAttribute(key, String(value));
  }
  parent.append(made);
  return made;
}

const round = (value) => Math.round(value * 100) / 100;

// The compass and the side view, drawn once; draw moves the marks.
function drawing(holder) {
  const svg = element('svg', { viewBox: '0 0 300 150', role: 'img' }, holder);
  const { x, y, radius } = COMPASS;
  element('circle', { cx: x, cy: y, r: radius, class: 'sky-frame' }, svg);
  for (const [label, angle] of [['N', 0], ['E', 90], ['S', 180], ['W', 270]]) {
    const sine = Math.sin((angle * Math.PI) / 180);
    const cosine = Math.cos((angle * Math.PI) / 180);
    element('line', {
      x1: round(x + (radius - 6) * sine), y1: round(y - (radius - 6) * cosine),
      x2: round(x + radius * sine), y2: round(y - radius * cosine), class: 'sky-frame',
    }, svg);
    element('text', {
      x: round(x + (radius + 10) * sine), y: round(y - (radius + 10) * cosine + 4),
      class: 'sky-label', 'text-anchor': 'middle',
    }, svg).textContent = label;
  }
  const side = SIDE;
  // The side view: the ground below the horizon, the sky's half circle from overhead to straight down.
  element('path', {
    d: `M${side.x},${side.y} h${side.radius} a${side.radius},${side.radius} 0 0 1 ` +
      `${-side.radius},${side.radius} z`,
    class: 'sky-ground',
  }, svg);
  element('path', {
    d: `M${side.x},${side.y - side.radius} a${side.radius},${side.radius} 0 0 1 0,` +
      `${2 * side.radius}`,
    class: 'sky-frame',
  }, svg);
  element('line', {
    x1: side.x, y1: side.y, x2: side.x + side.radius + 8, y2: side.y, class: 'sky-frame',
  }, svg);
  element('text', { x: side.x + side.radius + 10, y: side.y + 4, class: 'sky-label' }, svg)
    .textContent = 'horizon';
  const marks = {};
  for (const [name, at] of [['azimuth', COMPASS], ['altitude', SIDE]]) {
    marks[name] = {
      at,
      needle: element('line', { x1: at.x, y1: at.y, x2: at.x, y2: at.y, class: 'sky-needle' }, svg),
      tip: element('circle', { cx: at.x, cy: at.y, r: 4, class: 'sky-tip', 'data-mark': name },
        svg),
      words: element('text', { x: at === COMPASS ? x : side.x + 47, y: 144,
        class: at === COMPASS ? 'sky-label sky-compass-label' : 'sky-label',
        'text-anchor': 'middle' }, svg),
    };
  }
  return {
    svg,
    draw({ altitude, azimuth, words }) {
      // A mark's tip at the rim, its place given as the parts of the radius rightward and up:
      // the compass turns clockwise from up, the side view upward from the horizon.
      const place = (mark, rightward, up, text) => {
        const { at } = mark;
        const tipX = round(at.x + at.radius * rightward);
        const tipY = round(at.y - at.radius * up);
        mark.needle.setAttribute('x2', tipX);
        mark.needle.setAttribute('y2', tipY);
        mark.tip.setAttribute('cx', tipX);
        mark.tip.setAttribute('cy', tipY);
        mark.words.textContent = text;
      };
      const azimuthRadians = (azimuth / 10) * (Math.PI / 180);
      const altitudeRadians = (altitude / 10) * (Math.PI / 180);
      // Straight up or down the compass shows no azimuth: its mark stays at the centre.
      const vertical = Math.abs(altitude) === 900;
      place(marks.azimuth, vertical ? 0 : Math.sin(azimuthRadians),
        vertical ? 0 : Math.cos(azimuthRadians), vertical ? '' : words.azimuth);
      place(marks.altitude, Math.cos(altitudeRadians), Math.sin(altitudeRadians), words.altitude);
      svg.classList.toggle('below', altitude < 0);
    },
  };
}

// The picture in its figure (hidden while there is no direction), following the passes: the
// host's pass and result calls are those of the object returned.
export function skyPicture(figure) {
  let picture = null;
  return passDirections((found) => {
    if (found === null) {
      figure.hidden = true;
      return;
    }
    picture = picture || drawing(figure);
    picture.draw(found);
    picture.svg.setAttribute('aria-label', found.sentence);
    figure.hidden = false;
  });
}
