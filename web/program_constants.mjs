// What the page shares with the program's C++ side, read from its sources so that each has one
// home: the colour numbers and their names (console/colours.hpp), the SGR code that terminal
// mode sends for each (console/terminal_device.cpp) and the answers kept per question
// (editing/answer_history.hpp), and the clock-time question, at which the page offers its Now
// key (timescales/universal_time.cpp). Written as the site's program.js at build time:
//
//   node web/program_constants.mjs SOURCE_DIR OUTPUT_FILE
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

function found(text, pattern, what) {
  const match = pattern.exec(text);
  if (!match) {
    throw new Error(`${what} not found`);
  }
  return match;
}

export function readConstants(sourceDir) {
  const read = (file) => fs.readFileSync(path.join(sourceDir, file), 'utf8');
  const colours = read('console/colours.hpp');
  const colourNumbers = {};
  for (const [, name, number] of colours.matchAll(
    /inline constexpr std::int16_t (\w+) = (\d+);/g
  )) {
    colourNumbers[name] = Number(number);
  }
  if (Object.keys(colourNumbers).length !== 8) {
    throw new Error('console/colours.hpp: not the eight colours');
  }
  const sgr = found(read('console/terminal_device.cpp'),
    /sgr_foreground = \{([0-9, ]+)\}/, 'sgr_foreground in console/terminal_device.cpp');
  const sgrForeground = sgr[1].split(',').map((code) => Number(code.trim()));
  const limit = found(read('editing/answer_history.hpp'),
    /answers_per_question = (\d+);/, 'answers_per_question in editing/answer_history.hpp');
  // The question as the program names it to the page: its line without the line end.
  const clock = found(read('timescales/universal_time.cpp'),
    /local_time_question\{"([^"\\]*)\\r\\n"/, 'local_time_question in timescales/universal_time.cpp');
  return {
    colourNumbers, sgrForeground, answersPerQuestion: Number(limit[1]),
    clockTimeQuestion: clock[1].trim(),
  };
}

export function moduleText(constants) {
  return `// Made at build time from the program's sources (web/program_constants.mjs).
export const colourNumbers = ${JSON.stringify(constants.colourNumbers)};
export const sgrForeground = ${JSON.stringify(constants.sgrForeground)};
export const answersPerQuestion = ${constants.answersPerQuestion};
export const clockTimeQuestion = ${JSON.stringify(constants.clockTimeQuestion)};
`;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [sourceDir, output] = process.argv.slice(2);
  fs.writeFileSync(output, moduleText(readConstants(sourceDir)));
}
