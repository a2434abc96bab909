// The last pass's results, readable outside the terminal: the program clears its screen when a
// run ends, and a phone's few rows scroll the early lines of a pass away before that. The values
// come field by field as the program tells them (the host's pass and result calls), with the
// program's own digits, and are shown as a list once the pass has ended, until the next begins.

// Each item: its name and the fields that make it, each with the unit written after it.
const ITEMS = [
  ['Universal time', [['ut_whole_hours', ' h'], ['ut_whole_minutes', ' min']]],
  ['Julian day', [['julian_day', '']]],
  ['Days since the 1990 epoch', [['days_since_epoch', '']]],
  ['Greenwich sidereal time', [['gst_hours', ' h']]],
  ['Local sidereal time', [['lst_hours', ' h']]],
  ['Planet', [['planet', '']]],
  ['Right ascension', [['ra_hours', ' h'], ['ra_minutes', ' min'], ['ra_seconds', ' s']]],
  ['Declination', [['dec_degrees', '°'], ['dec_minutes', '′'], ['dec_seconds', '″']]],
  ['Right ascension', [['ra_decimal_hours', ' h']]],
  ['Declination', [['dec_decimal_degrees', '°']]],
  ['Altitude', [['altitude_degrees', '°']]],
  ['Azimuth', [['azimuth_degrees', '°']]],
  ['Fault', [['fault', '']]],
];

// The items of a pass's results (a Map of field to text): [name, value], in the order above,
// each with the fields that the pass told of.
export function resultItems(results) {
  const items = [];
  for (const [name, fields] of ITEMS) {
    const parts = fields.filter(([field]) => results.has(field))
      .map(([field, unit]) => `${results.get(field)}${unit}`);
    if (parts.length > 0) {
      items.push([name, parts.join(' ')]);
    }
  }
  return items;
}

// Follows the passes into section (its list the first ul in it): hidden while a pass runs, the
// list of its results once it has ended. The host's pass and result calls are those returned.
export function passResults(section) {
  const list = section.querySelector('ul');
  let results = new Map();
  return {
    pass(event) {
      const found = results;
      results = new Map();
      if (event !== 'ends' || found.size === 0) {
        section.hidden = true;
        return;
      }
      list.replaceChildren(...resultItems(found).map(([name, value]) => {
        const item = document.createElement('li');
        const label = document.createElement('span');
        label.className = 'result-name';
        label.textContent = `${name}: `;
        item.append(label, value);
        return item;
      }));
      section.hidden = false;
    },
    result(field, text) {
      results.set(field, text);
    },
  };
}

// Hosts' pass and result calls, each handed to every one given.
export function bothFollow(...followers) {
  return {
    pass: (event) => followers.forEach((one) => one.pass(event)),
    result: (field, text) => followers.forEach((one) => one.result(field, text)),
  };
}
