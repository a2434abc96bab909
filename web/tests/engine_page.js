// One browser page behind the same few calls, whichever way its engine is driven: chromium and
// firefox through puppeteer-core (a fresh browser context each), WebKitGTK through its
// WebDriver (a fresh browser each); and what the tests of the page's pictures share: axe-core's
// findings, the colours that a part of the page paints in night vision, and the run of such a
// test in one engine.
'use strict';

const fs = require('fs');
const { startServer, startTrap, launch, startWebKit } = require('./harness');

// browser: puppeteer's, or webkit: startWebKit's; viewport: { width, height, and puppeteer's
// deviceScaleFactor, isMobile, hasTouch }.
async function enginePage({ engine, browser, webkit, origin, viewport }) {
  if (webkit) {
    return webkitPage(webkit, origin, viewport);
  }
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') {
      problems.push(`console error: ${message.text()}`);
    }
  });
  await page.setViewport(viewport);
  return {
    problems,
    open: () => page.goto(`${origin}/index.html`),
    evaluate: (script, ...args) => page.evaluate(script, ...args),
    typeLine: async (text) => {
      await page.keyboard.type(text);
      await page.keyboard.press('Enter');
    },
    click: (selector) => page.click(selector),
    shot: (file) => page.screenshot({ path: file }),
    // The engine's own override of the device's location, and its permission.
    locate: async (fix) => {
      await context.overridePermissions(origin, ['geolocation']);
      await page.setGeolocation({ ...fix, accuracy: 10 });
    },
    // Only chromium's protocol throttles the CPU.
    throttle: engine === 'chromium' ? (rate) => page.emulateCPUThrottling(rate) : null,
    close: () => context.close(),
  };
}

async function webkitPage(webkit, origin, viewport) {
  const { Key } = require('selenium-webdriver');
  const driver = await webkit.session();
  await driver.manage().window().setRect({ width: viewport.width, height: viewport.height });
  // Each script a function, its result (or its promise's) handed back.
  const evaluate = (script, ...args) => driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
    Promise.resolve((${script}).apply(null, Array.prototype.slice.call(arguments, 0, -1)))
      .then(done, (error) => done({ failed: String(error) }));`, ...args);
  return {
    problems: [],
    open: () => driver.get(`${origin}/index.html`),
    evaluate,
    typeLine: (text) => driver.actions().sendKeys(text, Key.ENTER).perform(),
    click: (selector) => driver.executeScript(`document.querySelector('${selector}').click();`),
    shot: async (file) => {
      await driver.executeAsyncScript('const done = arguments[arguments.length - 1];' +
        'requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 50)));');
      fs.writeFileSync(file, await driver.takeScreenshot(), 'base64');
    },
    // WebKitGTK's driver has no location override: the page's navigator.geolocation is
    // stood in for.
    locate: (fix) => evaluate((latitude, longitude) => {
      Object.defineProperty(navigator, 'geolocation', { configurable: true, value: {
        getCurrentPosition: (found) => found({ coords: { latitude, longitude, accuracy: 10 } }),
      } });
      return true;
    }, fix.latitude, fix.longitude),
    throttle: null,
    close: () => driver.quit(),
  };
}

// Fails with axe-core's findings on the whole page, if it has any; shown: what is on it.
async function axe(page, shown) {
  const source = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
  await page.evaluate((text) => {
    (0, eval)(text); // eslint-disable-line no-eval
    return true;
  }, source);
  const found = await page.evaluate(async () => (await window.axe.run(document)).violations
    .map((v) => `${v.id}: ${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(', ')}`));
  if (!Array.isArray(found) || found.length > 0) {
    throw new Error(`axe-core with ${shown}: ${JSON.stringify(found)}`);
  }
}

// Every colour that the parts matched by selector paint other than red, black or nothing, as
// "TAG.class property colour".
const notRed = (page, selector) => page.evaluate((chosen) => {
  const colours = [];
  for (const part of document.querySelectorAll(chosen)) {
    const style = getComputedStyle(part);
    for (const property of ['fill', 'stroke', 'color', 'background-color']) {
      colours.push(`${part.tagName}.${part.getAttribute('class') || ''} ${property} ` +
        style.getPropertyValue(property));
    }
  }
  return colours.filter((said) => !/ (none|rgba\(0, 0, 0, 0\)|rgb\(\d+, 0, 0\))$/.test(said));
}, selector);

// Runs test(open) in the engine with the site served and every request for another host sent
// to the trap, then exits: status 1 when the test failed, took more than seconds, or a
// request left 127.0.0.1. open(viewport) gives a fresh page (closed at the end, if the test
// has not closed it); the last
// line says "browser tests (ENGINE, what): passed" or "failed".
async function runInEngine({ engine, siteDir, name, what, seconds }, test) {
  const server = await startServer(siteDir);
  const trap = await startTrap();
  let browser = null;
  let webkit = null;
  const pages = [];
  const timer = setTimeout(() => {
    console.error(`${name} test (${engine}): not done after ${seconds} s`);
    if (webkit) {
      webkit.kill();
    }
    browser?.process()?.kill('SIGKILL');
    process.exit(1);
  }, seconds * 1000);
  let failed = null;
  try {
    if (engine === 'webkit') {
      webkit = await startWebKit(trap.port);
    } else {
      browser = await launch(engine, trap.port);
    }
    await test(async (viewport) => {
      const page = await enginePage({ engine, browser, webkit, origin: server.origin, viewport });
      pages.push(page);
      return page;
    });
  } catch (error) {
    failed = error;
  } finally {
    for (const page of pages) {
      await page.close().catch(() => {});
    }
    await browser?.close();
    webkit?.stop();
    trap.stop();
    await server.stop();
    clearTimeout(timer);
  }
  const away = trap.hits.filter((hit) => !/update\.googleapis\.com/.test(hit));
  if (!failed && away.length > 0) {
    failed = new Error(`requests to other hosts: ${[...new Set(away)].slice(0, 5).join(', ')}`);
  }
  if (failed) {
    console.log(`FAIL ${engine} ${name}: ${failed.message}`);
    console.log(`browser tests (${engine}, ${what}): failed`);
    process.exit(1);
  }
  console.log(`browser tests (${engine}, ${what}): passed`);
}

module.exports = { enginePage, axe, notRed, runInEngine };
