// What the browser tests and the benchmark share: the site served on a free port of 127.0.0.1
// by a server that is stopped by its own process id, and headless chromium started for it.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');

// Resolves with { origin, stop } once the server listens.
function startServer(siteDir) {
  const server = childProcess.spawn(
    'python3',
    ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', siteDir],
    { stdio: ['ignore', 'pipe', 'ignore'] }
  );
  const stop = () => {
    if (server.exitCode === null && server.signalCode === null) {
      process.kill(server.pid, 'SIGTERM');
    }
  };
  return new Promise((resolve, reject) => {
    let said = '';
    server.stdout.on('data', (chunk) => {
      said += chunk;
      const found = /port (\d+)/.exec(said);
      if (found) {
        resolve({ origin: `http://127.0.0.1:${found[1]}`, stop });
      }
    });
    server.on('exit', () => reject(new Error('the server ended before it listened')));
  });
}

// chromium as CHROMIUM names it, else the first on PATH.
function chromiumPath() {
  if (process.env.CHROMIUM) {
    return process.env.CHROMIUM;
  }
  for (const folder of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      const candidate = path.join(folder, name);
      if (fs.existsSync(candidate)) {
        return candidate;
      }
    }
  }
  throw new Error('no chromium on PATH (set CHROMIUM)');
}

function launch() {
  // Without the background services, chromium tries hosts that a closed network refuses.
  const args = [
    '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync',
  ];
  if (process.getuid?.() === 0) {
    args.push('--no-sandbox'); // chromium will not start as root without it
  }
  return puppeteer.launch({ executablePath: chromiumPath(), headless: true, args });
}

module.exports = { startServer, launch };
