// Tonight: the risings, transits, settings and twilights of one night, as varnosk --tonight
// gives them, with a chart of the altitudes (tonight_chart.js). The program computes it all, in
// an instance of its module that runs no dialogue (varnosk_page_night). The place and date are
// the last pass's: the answers as the program took them, from a run of the pass's lines with
// --json (the program's own reading of them, a line with several answers or one answer split
// over lines included). The Here key answers the longitude and latitude questions from the
// device's location, asked for only when it is tapped.
import { drawChart } from './tonight_chart.js';
import { runTranscript } from './transcript.js';

const HOUR_MINUTES = 60;
const MOST_ZONE_HOURS = 14;

// The night that a pass's record asks for: { request } or { problem } in words. The zone's
// sign gives the longitude's side as the dialogue counts it: a negative zone counts the typed
// longitude west.
export function nightOfRecord(record) {
  if (!record || record.fault !== undefined) {
    return { problem: 'The last pass ended in a fault: there is no night to show for it.' };
  }
  const { year, month, day, zone_hours: zone, longitude_degrees: typed,
    latitude_degrees: latitude } = record;
  if ([year, month, day, zone, typed, latitude].some((value) => typeof value !== 'number')) {
    return { problem: 'The last pass asked no place: there is no night to show for it.' };
  }
  const whole = Math.floor(day);
  const date = new Date(Date.UTC(2000, month - 1, whole));
  date.setUTCFullYear(year);
  if (!Number.isInteger(year) || !Number.isInteger(month) || year < 1 || year > 9999 ||
    month < 1 || month > 12 || whole < 1 || date.getUTCMonth() !== month - 1) {
    return { problem: `The last pass's date (${year}, ${month}, ${day}) is no day of the calendar.` };
  }
  if (Math.abs(zone) > MOST_ZONE_HOURS) {
    return { problem: `The last pass's zone (${zone} hours) is no zone of a clock.` };
  }
  const longitude = zone < 0 ? -typed : typed;
  if (Math.abs(latitude) > 90 || Math.abs(longitude) > 180) {
    return { problem: 'The last pass\'s place is beyond 90 degrees of latitude or 180 of longitude.' };
  }
  return {
    request: { latitude, longitude, year, month, day: whole, zoneMinutes: zone * HOUR_MINUTES },
  };
}

// The answer that the Here key types for a question from a fix of the device ({ latitude,
// longitude }, degrees, east positive), and a warning when the zone puts the longitude on the
// other side of Greenwich than the device: { line, warning } or null for another question.
export function hereAnswer(question, fix, zoneHours) {
  const digits = (value) => String(Number(value.toFixed(4)));
  if (/latitude/.test(question)) {
    return { line: digits(fix.latitude), warning: null };
  }
  if (!/longitude/.test(question)) {
    return null;
  }
  // A negative zone counts the typed longitude west; any other counts it east.
  const west = zoneHours < 0;
  const line = digits(west ? -fix.longitude : fix.longitude);
  const side = fix.longitude < 0 ? 'west' : 'east';
  const wrongSide = (west && fix.longitude > 0) || (zoneHours > 0 && fix.longitude < 0);
  const warning = wrongSide
    ? `This device is ${side} of Greenwich, but the zone ${zoneHours} counts longitudes ` +
      `${west ? 'west' : 'east'}: the longitude is typed as ${line} so that the dialogue puts ` +
      `it ${side}.`
    : null;
  return { line, warning };
}

// What the Here key says when the device gives no location.
export function locationProblem(error) {
  if (!error) {
    return 'This browser gives the page no location (it needs a secure page): nothing was typed.';
  }
  switch (error.code) {
    case 1:
      return 'The location was refused: nothing was typed.';
    case 3:
      return 'The device found no location in time: nothing was typed.';
    default:
      return 'The device has no fix of its location: nothing was typed.';
  }
}

// The table's lines as cells: a run of two or more blanks ends a cell, each cell keeps its
// blanks (the indent of a line is one of its own) so that a wide screen shows the columns as the program printed them, and a narrow
// one wraps a line between cells. colour: the console's colour number of the piece.
export function tableLines(pieces) {
  const lines = [];
  let current = [];
  for (const [text, colour] of pieces) {
    const parts = text.split('\n');
    parts.forEach((part, index) => {
      if (index > 0) {
        lines.push(current);
        current = [];
      }
      // The blanks that indent a line are a cell of their own: a long cell after them wraps
      // under its own start.
      for (const cell of part.match(/^ +| *\S+(?: \S+)* */g) || []) {
        current.push({ text: cell, colour });
      }
    });
  }
  if (current.length > 0) {
    lines.push(current);
  }
  return lines;
}

// The panel: details is its <details> element; host the run's host (its pass and read calls
// are followed); page the page's shared state (lines, clock, runs); compiled a promise of the
// compiled module; createVarnosk the module's factory; typeLine(text) hands a line to the run;
// hereKey the Here button; colourNames the console's colour names by number.
export function tonightPanel({ details, host, page, compiled, createVarnosk, typeLine, hereKey,
  colourNames }) {
  const $ = (name) => details.querySelector(`.tonight-${name}`);
  const say = (text) => {
    $('state').textContent = text;
  };
  let instance = null;
  let passes = { lines: null, ended: 0 }; // the passes ended in the run of page.lines
  let pending = null; // the last pass's lines and number, not yet shown
  let shown = null; // the data drawn
  let question = '';
  // Each night shown, ms from its pass's end (or from the panel's opening, when that came later)
  // until the panel is laid out; the last night's run of the lines and its computing, ms.
  const timings = [];
  page.tonight = { timings, shown: () => shown, replayMs: null, computeMs: null };

  const night = () => {
    instance ??= compiled.then((module) => createVarnosk({
      noInitialRun: true,
      thisProgram: 'varnosk',
      varnoskHost: { isTerminal: () => false, write: () => 0, read: () => new Uint8Array(0),
        question: () => {} },
      instantiateWasm: (imports, receive) => {
        WebAssembly.instantiate(module, imports).then((made) => receive(made));
        return {};
      },
      print: () => {},
      printErr: () => {},
    }));
    return instance;
  };

  // The records of the run's lines so far, as the program reads them.
  async function records(lines) {
    const input = lines.map((line) => `${line}\n`).join('');
    const result = await runTranscript(createVarnosk, await compiled, input, ['--json']);
    return new TextDecoder().decode(result.stdout).split('\n').filter((line) => line !== '')
      .map((line) => JSON.parse(line));
  }

  function draw() {
    if (!shown || !details.open) {
      return;
    }
    const start = Date.parse(shown.night.start);
    const clock = page.clock();
    const chart = $('chart');
    drawChart(chart, shown, {
      width: Math.max(280, Math.min(chart.clientWidth || 640, 720)),
      nowSeconds: (clock.timeMs - start) / 1000,
      describedBy: 'tonight-table',
    });
    const table = $('table');
    table.replaceChildren();
    for (const line of tableLines(shown.table)) {
      const row = document.createElement('div');
      row.className = 'tonight-line';
      for (const cell of line) {
        const span = document.createElement('span');
        span.className = `tonight-cell colour-${colourNames[cell.colour] || 'light_grey'}`;
        span.textContent = cell.text;
        row.append(span);
      }
      table.append(row);
    }
  }

  async function show(request, endedAt) {
    const module = await night();
    const computing = performance.now();
    const text = module.UTF8ToString(module._varnosk_page_night(request.latitude,
      request.longitude, request.year, request.month, request.day, request.zoneMinutes));
    const data = JSON.parse(text);
    page.tonight.computeMs = performance.now() - computing;
    if (data.error) {
      say(`No night for that place and date: ${data.error}.`);
      return;
    }
    shown = data;
    say('');
    draw();
    if (endedAt !== undefined) {
      // From the pass's end until the panel is laid out anew.
      details.getBoundingClientRect();
      timings.push(performance.now() - endedAt);
    }
  }

  // The last pass's night, when the panel is open.
  async function showPending() {
    if (!pending || !details.open) {
      return;
    }
    const { lines, number, endedAt } = pending;
    pending = null;
    try {
      const replaying = performance.now();
      const all = await records(lines);
      page.tonight.replayMs = performance.now() - replaying;
      const found = nightOfRecord(all.find((record) => record.pass === number));
      if (found.problem) {
        say(found.problem);
        return;
      }
      await show(found.request, endedAt);
    } catch (error) {
      say(`The night could not be computed: ${error}.`);
    }
  }

  // ---- Following the run ----
  const passBefore = host.pass;
  host.pass = (event) => {
    passBefore?.(event);
    if (event !== 'ends') {
      return;
    }
    if (passes.lines !== page.lines) {
      passes = { lines: page.lines, ended: 0 };
    }
    passes.ended += 1;
    pending = { lines: page.lines.slice(), number: passes.ended, endedAt: performance.now() };
    showPending();
  };
  const questionBefore = host.question;
  host.question = (text) => {
    questionBefore(text);
    question = text;
    hereKey.disabled = !/longitude|latitude/.test(text);
  };

  // The present moment's mark moves on while the panel is open.
  let ticking = null;
  details.addEventListener('toggle', () => {
    hereKey.hidden = !details.open;
    clearInterval(ticking);
    if (details.open) {
      ticking = setInterval(draw, 60000);
      // Ready before the next pass ends: the instance made and its code once run (which lets
      // the engine compile it fully); a failure is said then.
      night().then((module) => {
        if (!shown) {
          module._varnosk_page_night(0, 0, 2000, 1, 1, 0);
        }
      }).catch(() => {});
      if (!shown && !pending) {
        say('After a pass, its place and date give the night here. Here answers the ' +
          'longitude and latitude questions from this device\'s location.');
      }
      draw();
      if (pending) {
        pending.endedAt = performance.now(); // timed from the opening, as the pass ended before
      }
      showPending();
    }
  });
  window.addEventListener('resize', draw);

  // ---- The Here key ----
  // A fix up to ten minutes old serves both questions of a pass. A prompt left unanswered
  // gives no answer at all in some browsers: after half a minute it counts as a timeout.
  const locate = () => new Promise((resolve, reject) => {
    if (!navigator.geolocation || !window.isSecureContext) {
      reject(null);
      return;
    }
    const gaveUp = setTimeout(() => reject({ code: 3 }), 30000);
    navigator.geolocation.getCurrentPosition(
      (position) => {
        clearTimeout(gaveUp);
        resolve({ latitude: position.coords.latitude, longitude: position.coords.longitude });
      },
      (error) => {
        clearTimeout(gaveUp);
        reject(error);
      },
      { enableHighAccuracy: false, timeout: 15000, maximumAge: 600000 }
    );
  });
  // One location at a time: a second tap while the first is found types nothing more.
  let locating = false;
  hereKey.addEventListener('click', async () => {
    if (locating) {
      return;
    }
    locating = true;
    const asked = question;
    try {
      let found;
      try {
        found = await locate();
      } catch (error) {
        say(locationProblem(error));
        return;
      }
      let zone = 0;
      if (/longitude/.test(asked)) {
        // The zone as the program took it for this pass.
        const all = await records(page.lines.slice());
        zone = all.length > 0 ? all[all.length - 1].zone_hours : 0;
      }
      if (question !== asked) {
        say('The question changed while the location was found: nothing was typed.');
        return;
      }
      const answer = hereAnswer(asked, found, zone);
      if (answer) {
        say(answer.warning || '');
        typeLine(answer.line);
      }
    } finally {
      locating = false;
    }
  });
  hereKey.hidden = !details.open;
  hereKey.disabled = true;
}
