// Runs the program's module (build/web/varnosk.js) under node with the process's own streams,
// for the transcript comparisons and the benchmark: node web/node_launcher.js MODULE [ARGUMENTS]
'use strict';
const path = require('path');

const [modulePath, ...programArguments] = process.argv.slice(2);
const createVarnosk = require(path.resolve(modulePath));
createVarnosk({
  arguments: programArguments,
  thisProgram: 'varnosk',
  // exit() ends the process with the program's status; nothing more to print.
  print: () => {},
  printErr: (text) => process.stderr.write(`${text}\n`),
}).catch((error) => {
  process.stderr.write(`varnosk: the WebAssembly program failed: ${error}\n`);
  process.exit(70);
});
