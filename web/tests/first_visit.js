// The first visit's cost (a benchmark: it prints, and fails only when a run goes wrong): in
// headless chromium, on emulated links, the requests and bytes served for a first visit (the
// page's and its service worker's, counted at the server) and the time from opening the page to
// the first question, cold (a fresh browser context: nothing kept) and warm (the same context
// reloaded once the service worker has taken over).
//
//   node web/tests/first_visit.js SITE_DIR
'use strict';

const fs = require('fs');
const path = require('path');
const { startServer, launch } = require('./harness');

const [siteDir] = process.argv.slice(2);
const OPENINGS = 3;
// Down and up in bytes a second, the round trip in ms.
const LINKS = [
  ['fast 3G (1.6 Mbit/s down, 0.75 up, 150 ms)', { downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8, latency: 150 }],
  ['4G (9 Mbit/s down, 1.5 up, 60 ms)', { downloadThroughput: 9e6 / 8, uploadThroughput: 1.5e6 / 8, latency: 60 }],
];

const firstQuestion = (page) => page.waitForFunction(() => window.varnoskPage.waiting(),
  { polling: 10, timeout: 60000 });

async function opening(browser, origin, server, link) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', { offline: false, ...link });
    const before = server.requests.length;
    let started = Date.now();
    await page.goto(`${origin}/index.html`, { waitUntil: 'domcontentloaded', timeout: 60000 });
    await firstQuestion(page);
    const cold = Date.now() - started;
    const loadingShown = await page.evaluate(() => window.varnoskPage.loading?.shown() ?? false);
    await page.waitForFunction(async () => (await navigator.serviceWorker.ready) &&
      navigator.serviceWorker.controller !== null, { polling: 50, timeout: 60000 });
    // The worker's caching done: every file of the site served once.
    const sizeOf = (request) => {
      const file = path.join(siteDir, request === '/' ? 'index.html' : decodeURIComponent(request));
      return fs.existsSync(file) ? fs.statSync(file).size : 0;
    };
    const served = server.requests.slice(before);
    const bytes = served.reduce((sum, request) => sum + sizeOf(request), 0);
    const requests = served.length;
    const beforeWarm = server.requests.length;
    started = Date.now();
    await page.reload({ waitUntil: 'domcontentloaded', timeout: 60000 });
    await firstQuestion(page);
    const warm = Date.now() - started;
    return { cold, warm, requests, bytes, loadingShown,
      warmRequests: server.requests.length - beforeWarm };
  } finally {
    await context.close();
  }
}

(async () => {
  const server = await startServer(siteDir);
  const browser = await launch('chromium');
  try {
    // The service worker's fetches, which the emulation does not slow, settle before the count.
    for (const [name, link] of LINKS) {
      const runs = [];
      for (let at = 0; at < OPENINGS; at += 1) {
        runs.push(await opening(browser, server.origin, server, link));
      }
      const range = (key) => {
        const values = runs.map((run) => run[key]);
        const low = Math.min(...values);
        const high = Math.max(...values);
        return low === high ? `${low}` : `${low}-${high}`;
      };
      console.log(`== ${name}, ${OPENINGS} first visits`);
      console.log(`   served: ${range('requests')} requests, ${range('bytes')} bytes`);
      console.log(`   to the first question: cold ${range('cold')} ms, warm ${range('warm')} ms` +
        ` (${range('warmRequests')} requests); the loading shown: ` +
        `${runs.map((run) => (run.loadingShown ? 'yes' : 'no')).join(', ')}`);
    }
  } finally {
    await browser.close();
    await server.stop();
  }
})().catch((error) => {
  console.error(`first visit: ${error.stack || error}`);
  process.exit(1);
});
