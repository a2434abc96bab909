// What the browser tests and the benchmark share: the site served on a free port of 127.0.0.1
// by a server that is stopped by its own process id; a trap that every request for another
// host is sent to (the browsers' proxy), which refuses and counts it; and the three engines:
// chromium and firefox through puppeteer-core, WebKitGTK through its WebDriver.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const http = require('http');
const net = require('net');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

// Resolves with { origin, stop, requests } once the server listens; requests: the path of
// each request served, in order, as its log tells them.
function startServer(siteDir, port = 0) {
  const server = childProcess.spawn(
    'python3',
    ['-u', '-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', siteDir],
    { stdio: ['ignore', 'pipe', 'pipe'] }
  );
  const requests = [];
  let logged = '';
  server.stderr.on('data', (chunk) => {
    logged += chunk;
    const lines = logged.split('\n');
    logged = lines.pop();
    for (const line of lines) {
      const found = /"GET ([^ ]+) HTTP/.exec(line);
      if (found) {
        requests.push(found[1]);
      }
    }
  });
  const stop = () =>
    new Promise((resolve) => {
      if (server.exitCode !== null || server.signalCode !== null) {
        resolve();
        return;
      }
      server.once('exit', resolve);
      process.kill(server.pid, 'SIGTERM');
    });
  return new Promise((resolve, reject) => {
    let said = '';
    server.stdout.on('data', (chunk) => {
      said += chunk;
      const found = /port (\d+)/.exec(said);
      if (found) {
        resolve({ origin: `http://127.0.0.1:${found[1]}`, port: Number(found[1]), stop, requests });
      }
    });
    server.on('exit', () => reject(new Error('the server ended before it listened')));
  });
}

// A site that can go offline and come back on the same address, as a service worker's tests
// need: a front on a free port of 127.0.0.1 that passes each connection to the site's server,
// or, offline, resets it. The front holds its port the whole time, so that no other program
// can take it in between (a server stopped and started again on the same port could lose it
// to another test's server). Resolves with { origin, offline(), online(), stop }; the server
// reads the folder afresh on each request, so a rebuilt site is served as it is.
async function startSwitchableServer(siteDir) {
  const site = await startServer(siteDir);
  let connected = true;
  const sockets = new Set();
  const front = net.createServer((socket) => {
    if (!connected) {
      socket.resetAndDestroy();
      return;
    }
    const upstream = net.connect(site.port, '127.0.0.1');
    sockets.add(socket);
    sockets.add(upstream);
    for (const [from, to] of [[socket, upstream], [upstream, socket]]) {
      from.pipe(to);
      from.on('error', () => to.destroy());
      from.on('close', () => {
        sockets.delete(from);
        to.destroy();
      });
    }
  });
  await new Promise((resolve) => front.listen(0, '127.0.0.1', resolve));
  const port = front.address().port;
  return {
    origin: `http://127.0.0.1:${port}`,
    // Offline: the connections open are cut, and every new one is reset.
    offline: () => {
      connected = false;
      for (const socket of sockets) {
        socket.destroy();
      }
    },
    online: () => {
      connected = true;
    },
    stop: async () => {
      connected = false;
      for (const socket of sockets) {
        socket.destroy();
      }
      await new Promise((resolve) => front.close(resolve));
      await site.stop();
    },
  };
}

// A proxy on 127.0.0.1 that takes every request a browser sends for another host and refuses
// it: the hosts asked for are in hits. Resolves with { port, hits, stop }.
function startTrap() {
  const hits = [];
  const trap = http.createServer((request, response) => {
    hits.push(request.url);
    response.writeHead(403).end();
  });
  trap.on('connect', (request, socket) => {
    hits.push(`CONNECT ${request.url}`);
    socket.end('HTTP/1.1 403 Forbidden\r\n\r\n');
  });
  return new Promise((resolve) => {
    trap.listen(0, '127.0.0.1', () =>
      resolve({ port: trap.address().port, hits, stop: () => trap.close() })
    );
  });
}

function onPath(names, variable) {
  if (process.env[variable]) {
    return process.env[variable];
  }
  for (const folder of (process.env.PATH || '').split(':')) {
    for (const name of names) {
      const candidate = path.join(folder, name);
      if (fs.existsSync(candidate)) {
        return candidate;
      }
    }
  }
  throw new Error(`none of ${names.join(', ')} on PATH (set ${variable})`);
}

// chromium or firefox, headless, every request for another host sent to the trap.
function launch(engine = 'chromium', trapPort = null) {
  if (engine === 'firefox') {
    const prefs = {
      // Firefox's remote settings, looked up at every start unless pointed nowhere.
      'services.settings.server': 'data:,#remote-settings-off',
      'browser.safebrowsing.downloads.remote.enabled': false,
      'network.captive-portal-service.enabled': false,
      'network.connectivity-service.enabled': false,
      'dom.serviceWorkers.testing.enabled': true,
    };
    if (trapPort !== null) {
      Object.assign(prefs, {
        'network.proxy.type': 1,
        'network.proxy.http': '127.0.0.1',
        'network.proxy.http_port': trapPort,
        'network.proxy.ssl': '127.0.0.1',
        'network.proxy.ssl_port': trapPort,
        'network.proxy.no_proxies_on': '127.0.0.1',
        'network.proxy.allow_hijacking_localhost': false,
      });
    }
    return puppeteer.launch({
      browser: 'firefox',
      executablePath: onPath(['firefox-esr', 'firefox'], 'FIREFOX'),
      headless: true,
      extraPrefsFirefox: prefs,
      env: { ...process.env, MOZ_REMOTE_SETTINGS_DEVTOOLS: '1' },
    });
  }
  // Without the background services, chromium tries hosts that a closed network refuses.
  const args = [
    '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-extensions',
    '--disable-default-apps', '--disable-domain-reliability', '--no-pings',
    '--disable-client-side-phishing-detection', '--disable-breakpad',
    '--disable-features=NetworkTimeServiceQuerying,AutofillServerCommunication,' +
      'OptimizationHintsFetching,MediaRouter,Translate,SignInProfileCreation,' +
      'AccountConsistency,InterestFeedContentSuggestions,CertificateTransparencyComponentUpdater',
    '--disable-field-trial-config', '--disable-component-extensions-with-background-pages',
    '--google-base-url=http://127.0.0.1:9', '--gaia-url=http://127.0.0.1:9',
  ];
  if (trapPort !== null) {
    args.push(`--proxy-server=127.0.0.1:${trapPort}`);
  }
  if (process.getuid?.() === 0) {
    args.push('--no-sandbox'); // chromium will not start as root without it
  }
  return puppeteer.launch({
    executablePath: onPath(['chromium', 'chromium-browser', 'google-chrome'], 'CHROMIUM'),
    headless: true,
    args,
  });
}

// WebKitGTK's MiniBrowser through Debian's WebKitWebDriver (under a virtual display:
// xvfb-run), its requests for other hosts sent to the trap. Resolves with { session(), stop(),
// kill() }: session() opens a browser, fresh each time (nothing cached), through a WebDriver
// service of its own on a free port, ended with the session: a service's second session now and
// then never started its browser (the service running, no MiniBrowser, the new session never
// answered), seen under load.
const MINIBROWSER = process.env.MINIBROWSER || [
  '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
  '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.0/MiniBrowser',
  '/usr/lib/aarch64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
].find((file) => fs.existsSync(file));

async function startWebKit(trapPort = null) {
  if (!MINIBROWSER) {
    throw new Error('no MiniBrowser of WebKitGTK (webkit2gtk-driver; or set MINIBROWSER)');
  }
  const { Builder } = require('selenium-webdriver');
  const env = { ...process.env };
  if (trapPort !== null) {
    const proxy = `http://127.0.0.1:${trapPort}`;
    Object.assign(env, { http_proxy: proxy, https_proxy: proxy, no_proxy: '127.0.0.1' });
  }
  const services = new Set();
  const freePort = () => new Promise((resolve) => {
    const probe = http.createServer().listen(0, '127.0.0.1', () => {
      const { port: free } = probe.address();
      probe.close(() => resolve(free));
    });
  });
  // The service answers its status once it listens.
  const answers = (port) => new Promise((resolve) => {
    http.get(`http://127.0.0.1:${port}/status`, (response) => {
      response.resume();
      resolve(response.statusCode === 200);
    }).on('error', () => resolve(false));
  });
  const session = async () => {
    const port = await freePort();
    const service = childProcess.spawn('WebKitWebDriver', [`--port=${port}`],
      { stdio: 'ignore', env });
    services.add(service);
    service.on('exit', () => services.delete(service));
    await poll(() => answers(port), 'WebKitWebDriver to listen');
    const driver = await new Builder()
      .usingServer(`http://127.0.0.1:${port}`)
      .withCapabilities({
        browserName: 'MiniBrowser',
        'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation'] },
      })
      .build();
    const quit = driver.quit.bind(driver);
    driver.quit = async () => {
      try {
        await quit();
      } finally {
        service.kill('SIGTERM');
      }
    };
    return driver;
  };
  const signal = (name) => {
    for (const service of services) {
      service.kill(name);
    }
  };
  return { session, stop: () => signal('SIGTERM'), kill: () => signal('SIGKILL') };
}

// A copy of the site in a fresh folder, for the tests that change or stop what is served.
// Its files are dated an hour back: the server answers a browser's revalidation by dates of
// whole seconds, so a file rebuilt within the second of the copy would be "not modified" to
// Chromium's update check, which then keeps the old service worker.
function scratchSite(siteDir) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'varnosk-site-'));
  fs.cpSync(siteDir, folder, { recursive: true });
  const before = new Date(Date.now() - 3600 * 1000);
  for (const name of fs.readdirSync(folder, { recursive: true })) {
    fs.utimesSync(path.join(folder, name), before, before);
  }
  return folder;
}

// A new build of a scratch site: a mark in the page and a service worker with a new cache name.
function rebuildScratch(folder, mark) {
  const index = path.join(folder, 'index.html');
  // The page's digest as the worker lists it: the first 64 bits of its SHA-256.
  const digest = () => require('crypto').createHash('sha256').update(fs.readFileSync(index))
    .digest('hex').slice(0, 16);
  const before = digest();
  fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('<main>', `<main data-build="${mark}">`));
  const worker = path.join(folder, 'service_worker.js');
  fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(/const CACHE ?= ?['"]varnosk-[0-9a-f]+/,
    (name) => `${name}${mark}`).replaceAll(before, digest()));
  // Later by more than the second of a Last-Modified, so that the browser's update check is not
  // told "not modified" by a server that compares those seconds.
  const later = new Date(Date.now() + 5000);
  for (const file of [index, worker]) {
    fs.utimesSync(file, later, later);
  }
}

// The generated dialogues and the native program's transcripts of them (dialogues.py).
function nativeDialogues(nativeProgram, count, seed = 25) {
  const script = path.join(__dirname, 'dialogues.py');
  const out = childProcess.execFileSync('python3', [script, nativeProgram, String(count), String(seed)],
    { maxBuffer: 1 << 30 });
  return JSON.parse(out);
}

// The page's terminal as rows of characters with each cell's colour name, and the cursor. It
// runs in the page: puppeteer's page.evaluate and selenium's executeScript both take it.
function readScreen() {
  const names = ['black', 'red', 'green', 'brown', 'blue', 'magenta', 'cyan', 'white'];
  const buffer = window.varnoskPage.terminal.buffer.active;
  const rows = [];
  for (let y = 0; y < 25; y += 1) {
    const line = buffer.getLine(buffer.viewportY + y);
    let text = '';
    const colours = [];
    for (let x = 0; x < 80; x += 1) {
      const cell = line.getCell(x);
      text += cell.getChars() || ' ';
      if (cell.isFgDefault()) {
        colours.push('default');
      } else {
        const colour = cell.getFgColor();
        colours.push(colour < 8 ? names[colour] : `bright${names[colour - 8]}`);
      }
    }
    rows.push({ text, colours });
  }
  return { rows, cursor: [buffer.cursorX, buffer.cursorY] };
}

// Asks check (an async function) every 20 ms until its answer is true, for at most ms; fails
// naming what was waited for.
async function poll(check, what, ms = 10000) {
  const deadline = Date.now() + ms;
  while (!(await check())) {
    if (Date.now() > deadline) {
      throw new Error(`timed out waiting for ${what}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// The same for a condition in a puppeteer page, which the browser itself polls.
async function waitInPage(page, condition, what, ms, ...args) {
  try {
    await page.waitForFunction(condition, { timeout: ms, polling: 20 }, ...args);
  } catch (error) {
    throw new Error(`timed out waiting for ${what}`);
  }
}

// Brings the page's service worker up to the build that the server has now, whose cache's name
// ends in mark, by what the worker does rather than by a deadline: an update asked of its
// registration (a browser's own check after a navigation comes when it will: Chromium's waits a
// second and again after each request the worker serves), then the new worker followed through
// its states until it is activated, when its activation has removed the older caches. The
// events are listened to before anything is asked: update()'s promise can settle before the
// page hears of the new worker, and the browser's own check may have begun or ended first.
// A check that finds no new worker is asked again, a tenth of a second later (Chromium's found
// the script unchanged when the server said "not modified": see scratchSite). Runs in the page (puppeteer's evaluate, selenium's executeAsyncScript); resolves with
// { names: the caches' names, checks: the update checks asked }, rejects when an update cannot
// be fetched or the new worker fails to install.
async function updateServiceWorker(mark) {
  const registration = await navigator.serviceWorker.getRegistration();
  // What was seen, for the failure's message should the new worker never be activated.
  const seen = [];
  const activated = new Promise((resolve, reject) => {
    const follow = (worker) => {
      const changed = () => {
        seen.push(worker.state);
        if (worker.state === 'activated') {
          resolve();
        } else if (worker.state === 'redundant') {
          reject(new Error(`the new service worker did not install (${seen.join(', ')})`));
        }
      };
      worker.addEventListener('statechange', changed);
      changed();
    };
    registration.addEventListener('updatefound', () => {
      seen.push('updatefound');
      follow(registration.installing);
    });
    for (const worker of [registration.installing, registration.waiting, registration.active]) {
      if (worker && worker.state !== 'activated') {
        follow(worker);
      }
    }
  });
  const replaced = (names) => names.length === 1 && names[0].endsWith(mark);
  let checks = 0;
  let found = false;
  activated.then(() => {
    found = true;
  }, () => {});
  registration.addEventListener('updatefound', () => {
    found = true;
  });
  if (!replaced(await caches.keys())) {
    while (!found && checks < 100) {
      checks += 1;
      await registration.update();
      seen.push('update checked');
      if (!registration.installing && !registration.waiting) {
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
      found = found || Boolean(registration.installing || registration.waiting);
    }
    // Not a poll: a bound on a wait for events, so that a worker that never gets there is
    // reported with what it did, well before the driver's own time-out.
    let bound;
    await Promise.race([activated, new Promise((resolve, reject) => {
      bound = setTimeout(async () => reject(new Error(
        `the new service worker was not activated in 60 s: ${seen.join(', ') || 'nothing seen'}` +
        `; installing ${registration.installing && registration.installing.state}, waiting ` +
        `${registration.waiting && registration.waiting.state}, active ` +
        `${registration.active && registration.active.state}; caches ${await caches.keys()}`)),
      60000);
    })]);
    clearTimeout(bound);
  }
  return { names: await caches.keys(), checks };
}

// Runs the tests in turn, those that VARNOSK_BROWSER_TESTS names when it names some (a comma
// between names), each said as "ok" or "FAIL" after the label; returns the names that failed.
// run(name, test) runs one test.
async function runTests(label, tests, run) {
  const chosen = process.env.VARNOSK_BROWSER_TESTS ? process.env.VARNOSK_BROWSER_TESTS.split(',')
    : null;
  const failed = [];
  for (const [name, test] of Object.entries(tests)) {
    if (chosen && !chosen.includes(name)) {
      continue;
    }
    const started = Date.now();
    try {
      await run(name, test);
      console.log(`ok   ${label} ${name} (${Date.now() - started} ms)`);
    } catch (error) {
      failed.push(name);
      console.log(`FAIL ${label} ${name}: ${error.message}`);
    }
  }
  return failed;
}

module.exports = {
  startServer, startSwitchableServer, startTrap, launch, startWebKit, scratchSite, rebuildScratch,
  nativeDialogues, readScreen, runTests, poll, waitInPage, updateServiceWorker,
};
