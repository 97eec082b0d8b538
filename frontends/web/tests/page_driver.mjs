// What the web page's tests and measurements share: the built site served by Python's
// http.server (as a reader would serve it), Debian's chromium driven through the DevTools
// protocol, and the page's own hooks (window.molvane).
import { spawn } from 'node:child_process';
import puppeteer from 'puppeteer-core';

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Serves `directory` on a free port of 127.0.0.1; resolves to { url, close }.
export function serve(directory) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', directory],
                         { stdio: ['ignore', 'pipe', 'ignore'] });
    server.on('error', reject);
    server.stdout.on('data', (data) => {
      const port = /port (\d+)/.exec(String(data));
      if (port) resolve({ url: `http://127.0.0.1:${port[1]}/`, close: () => server.kill() });
    });
    server.on('exit', (code) => reject(new Error(`http.server ended with ${code}`)));
  });
}

// A name of the served site that is not localhost: over plain http the browser treats the
// page as one from another host (no secure context).
const kRemoteHost = 'molvane-remote.test';
export const asRemote = (url) => url.replace('127.0.0.1', kRemoteHost);

export function launch() {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    // The test runs as root on CI machines, where chromium's sandbox cannot start.
    args: ['--no-sandbox', '--mute-audio', `--host-resolver-rules=MAP ${kRemoteHost} 127.0.0.1`],
  });
}

// A page that records its console errors and its requests to other hosts into `problems`;
// `setUp`, when given, runs in the page before its own scripts at every load.
export async function openPage(browser, url, problems, setUp) {
  const page = await browser.newPage();
  if (setUp) await page.evaluateOnNewDocument(setUp);
  const origin = new URL(url).origin;
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('request', (request) => {
    const target = new URL(request.url());
    if (target.protocol !== 'data:' && target.origin !== origin) problems.push(`request to ${request.url()}`);
  });
  await page.goto(url);
  await page.waitForFunction(() => window.molvane.status.readyMs !== null, { timeout: 30000 });
  return page;
}

// Chromium drops a target's session while a page closes or loads again, and a call in flight
// then fails though nothing went wrong ("Session with given id not found"): such a call is
// made again once the page has settled.
const kGone = /Session with given id not found|Execution context was destroyed|Target closed|Cannot find context/;
async function settled(call) {
  for (let tries = 1; ; ++tries) {
    try {
      return await call();
    } catch (error) {
      if (tries === 3 || !kGone.test(String(error?.message))) throw error;
      await sleep(200);
    }
  }
}

// Closes `page`; one whose session chromium has dropped already is closed.
export async function closePage(page) {
  try {
    await page.close();
  } catch (error) {
    if (!kGone.test(String(error?.message))) throw error;
  }
}

export const screenText = (page) => settled(() => page.evaluate(() => window.molvane.screenText()));
export const status = (page) => settled(() => page.evaluate(() => window.molvane.status));

// Waits until the reader's run shows `text`, for at most `seconds`; every screen seen on
// the way goes to `seen` when given.
export async function expectText(page, text, seconds, seen) {
  const until = Date.now() + seconds * 1000;
  let screen = null;
  while (Date.now() < until) {
    screen = await screenText(page);
    if (seen && screen) seen(screen);
    if (screen && screen.includes(text)) return;
    await sleep(100);
  }
  throw new Error(`"${text}" did not show within ${seconds} s; the screen:\n${screen}`);
}

export async function press(page, key, ms = 400) {
  await page.keyboard.press(key);
  await sleep(ms);
}

// Waits until the reader's run has taken every key typed and waits for another: a key typed
// before then may be thrown away by a screen that is still drawing itself.
export function awaitKey(page, seconds = 20) {
  return settled(() => page.waitForFunction(() => window.molvane.awaitsKey() === true, { timeout: seconds * 1000, polling: 50 }));
}

// Presses `key` and waits until the magazine has taken it and waits for the next.
export async function type(page, key, seconds) {
  await page.keyboard.press(key);
  await awaitKey(page, seconds);
}

// Hurries the waits of the reader's run that has just started (Tab, as a reader would).
export async function hurry(page) {
  await page.waitForFunction(() => window.molvane.screenText() !== null, { timeout: 30000, polling: 50 });
  await page.keyboard.press('Tab');
  if (await page.$eval('#hurry', (button) => button.getAttribute('aria-pressed')) !== 'true') throw new Error('Tab did not hurry the waits');
}
