// The magazine in a web page, in Debian's chromium: the page loads cleanly, its canvas after
// a key script equals the native headless PNGs, a reader's keys reach every screen on the
// real clock, the music is heard and stops, the screen's text is there for a screen reader,
// the end notice stands beside the last words, SOUND.CFG outlives a reload, a hidden page
// stops the model, the touch buttons work, and Tab and the Hurry button hurry the waits. The
// site holds only what is served, each file named by its content, under a
// Content-Security-Policy; the cover lists the keys; a stored value that is no SOUND.CFG or
// that no card can play, a browser without a sound path or without local storage, and a file
// that does not load each end in what the page says, never in a blank page or a loop; on a
// phone full screen keeps the keys, a swipe and the wheel move the choice, and sideways the
// keys stand beside the picture; the picture fills phones and desktops with even dots, also
// as the screen shows them at 1, 2 and 3 device pixels a CSS pixel; make web ISSUE=DIR builds
// the site of another issue. The runs that go through the setup or the intro hurry it (Tab)
// and type each key once the magazine waits for it, not after a fixed time.
// Usage: node web_test.mjs MOLVANE2 DIRECTORY_WITH_THE_ISSUE_FILES SITE_DIRECTORY SOURCE_DIRECTORY NATIVE_BUILD [PART]
// PART runs the checks of one part alone (the parts share no page, so they run side by side
// as tests of their own); without it, every part.
import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { PNG } from 'pngjs';

import { asRemote, awaitKey, closePage, expectText, hurry, launch, openPage, press, screenText, serve, sleep, status, type } from './page_driver.mjs';

const [program, files, site, source, build] = process.argv.slice(2, 7).map((p) => path.resolve(p));
const onlyPart = process.argv[7];
const here = path.dirname(fileURLToPath(import.meta.url));
const kSoundBlaster16 = 4;  // the card byte of SOUND.CFG
const kSoundBlaster16Config = [kSoundBlaster16, 0x00, 0x20, 0x02, 0x05, 0x01, 0x44, 0xac];
const kStoredConfig = 'molvane2/SOUND.CFG';
// What a web server serves, and nothing else: index.html and the files it names, each named
// by the start of its content's SHA-256.
const kSiteFiles = ['index.html', 'molvane.css', 'molvane.js', 'molvane2.data', 'molvane2.js', 'molvane2.wasm', 'sound_worklet.js'];
const kPolicy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; img-src data:; object-src 'none'; base-uri 'none'";
// The site's files in `directory` by the names above, or why they are not a site.
function siteFiles(directory) {
  const names = fs.readdirSync(directory).sort();
  const plain = names.map((name) => {
    const hashed = /^([a-z_0-9]+)\.([0-9a-f]{16})\.([a-z]+)$/.exec(name);
    if (!hashed) return name;
    const sum = crypto.createHash('sha256').update(fs.readFileSync(path.join(directory, name))).digest('hex');
    return sum.startsWith(hashed[2]) ? `${hashed[1]}.${hashed[3]}` : `${name} (not its content's name)`;
  }).sort();
  return { names, plain };
}
// Through the setup (no card) and the intro to the first section's menu, on the virtual clock.
const kToFirstSection = 'wait 6000\nkey Enter\nwait 17000\nkey Enter\nwait 3000\ntext section.txt\n';
// A Sound Blaster 16 at 0 Hz, which no card plays, and what the magazine then says.
const kUnplayableConfig = 'BAAgAgUBAAA=';
const kSoundSystemError = 'Error Initializing the Sound System.';
const kAudible = 0.01;      // a peak above this is sound
// How long the model's time is watched to go on, or to stand still while the page is hidden.
const kSettle = 3000;
const kHiddenMs = 2500;

const failures = [];
let part = null, checksOfThePart = 0;
// The checks that follow belong to the part `name`; null: to every part.
function beginPart(name) {
  part = name;
}
async function check(name, body) {
  if (onlyPart && part && part !== onlyPart) return;
  if (part) ++checksOfThePart;
  try {
    await body();
    console.log(`ok   ${name}`);
  } catch (error) {
    failures.push(name);
    console.log(`FAIL ${name}\n${error.stack || error}`);
  }
}
function assert(condition, message) {
  if (!condition) throw new Error(message);
}

// The dots that differ between a shot of the page (RGBA) and a native PNG (RGB or RGBA).
function differences(shot, png) {
  if (shot.width !== png.width || shot.height !== png.height)
    return `${shot.width}x${shot.height} against ${png.width}x${png.height}`;
  const rgba = Buffer.from(shot.rgba, 'base64');
  let count = 0, first = null;
  for (let i = 0; i < shot.width * shot.height; ++i) {
    for (let c = 0; c < 3; ++c) {
      if (rgba[i * 4 + c] === png.data[i * 4 + c]) continue;
      ++count;
      first ??= `(${i % shot.width}, ${Math.floor(i / shot.width)})`;
      break;
    }
  }
  return count === 0 ? null : `${count} dots differ, the first at ${first}`;
}

const base64 = (bytes) => Buffer.from(bytes).toString('base64');
const ready = (page) => page.waitForFunction(() => window.molvane.status.readyMs !== null, { timeout: 30000 });

// A fresh page whose local storage holds `config` (base64) as SOUND.CFG, or none for null.
async function pageWithConfig(url, config, seen, setUp) {
  const page = await openPage(browser, url, seen, setUp);
  await page.evaluate((key, value) => {
    if (value === null) localStorage.removeItem(key);
    else localStorage.setItem(key, value);
  }, kStoredConfig, config);
  await page.reload();
  await ready(page);
  return page;
}

// Starts the magazine with its sound set up already, hurried, until the main menu shows and
// takes keys.
async function startToMenu(page) {
  await page.click('#start');
  await hurry(page);
  await expectText(page, '^P pause', 40);
  await awaitKey(page);
}

// Starts the magazine, hurries its waits, and answers its five pages, each key once the
// page waits for it.
async function answerSetup(page) {
  await page.click('#start');
  await hurry(page);
  await expectText(page, 'page 1/5', 15);
  await awaitKey(page);
  for (let i = 0; i < 4; ++i) await type(page, 'ArrowDown');
  await page.keyboard.press('Enter');
  for (const next of ['page 2/5', 'page 3/5', 'page 4/5', 'page 5/5']) {
    await expectText(page, next, 10);
    await awaitKey(page);
    await page.keyboard.press('Enter');
  }
}

// The page's text for a screen reader, as its lines.
const readingOf = (page) => page.$eval('#reading', (region) => [...region.children].map((line) => line.textContent));
// Waits until the text for a screen reader has a line that `wanted` accepts.
async function expectReading(page, wanted, what) {
  const until = Date.now() + 5000;
  let lines = [];
  while (Date.now() < until) {
    lines = await readingOf(page);
    if (lines.some(wanted)) return lines;
    await sleep(100);
  }
  throw new Error(`the text for a screen reader does not ${what}:\n${lines.join('\n')}`);
}
// Whether two boxes of the page overlap.
const overlap = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
const boxOf = (page, selector) => page.$eval(selector, (element) => element.getBoundingClientRect().toJSON());

// Waits until the music's loudest sample over 1.5 s is above the audible level (or is 0).
async function expectMusic(page, heard) {
  await sleep(1000);
  const before = (await status(page)).audio.frames;
  await page.evaluate(() => { window.molvane.status.audio.peak = 0; });
  await sleep(1500);
  const audio = (await status(page)).audio;
  assert(audio.frames > before, `the worklet took no frames: ${JSON.stringify(audio)}`);
  assert(heard ? audio.peak > kAudible : audio.peak === 0, `${heard ? 'no music' : 'no silence'}: ${JSON.stringify(audio)}`);
}

const problems = [];
const server = await serve(site);
const browser = await launch();
try {
  beginPart('Pages');
  await check('the canvas after a key script equals the native headless PNGs', async () => {
    const script = fs.readFileSync(path.join(here, 'tour.script'), 'utf8');
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'molvane-web-'));
    try {
      for (const file of ['Molvane2.Dat', 'Molvane2.DSM']) fs.copyFileSync(path.join(files, file), path.join(work, file));
      fs.writeFileSync(path.join(work, 'tour.script'), script);
      try {
        execFileSync(program, ['--headless', 'tour.script'], { cwd: work, stdio: 'ignore' });
      } catch (error) {
        assert(error.status === 124, `molvane2 --headless ended with ${error.status}`);
      }
      const page = await openPage(browser, server.url, problems);
      const run = await page.evaluate((text) => window.molvane.runScript(text), script);
      assert(run.code === 124, `the page's run ended with ${run.code}, not as a script that ran out`);
      const shots = [...script.matchAll(/^shot (\S+)$/gm)].map((m) => m[1]);
      assert(shots.length === 4, 'the script takes four shots');
      for (const name of shots) {
        assert(run.shots[name], `the page took no shot ${name}`);
        const png = PNG.sync.read(fs.readFileSync(path.join(work, name)));
        const different = differences(run.shots[name], png);
        assert(!different, `${name}: ${different}`);
      }
      assert(run.texts['article.txt'] === fs.readFileSync(path.join(work, 'article.txt'), 'utf8'),
             'the article as text differs');
      await closePage(page);
    } finally {
      fs.rmSync(work, { recursive: true, force: true });
    }
  });

  beginPart('Reader');
  await check('a reader\'s keys on the real clock reach the menus, an article, and the end; the music plays and stops; a screen reader reads each screen; the end notice stands beside the last words', async () => {
    const page = await pageWithConfig(server.url, base64(kSoundBlaster16Config), problems);
    await startToMenu(page);
    await sleep(1000);
    await page.evaluate(() => { window.molvane.status.audio.peak = 0; });
    await sleep(1500);
    const playing = (await status(page)).audio;
    assert(playing.frames > 0 && playing.peak > kAudible, `the worklet got no music: ${JSON.stringify(playing)}`);

    // A section, an article, back to the section and to the main menu, each screen read: a
    // menu's chosen entry, an article's lines as the screen shows them.
    const chosen = (line) => /^Chosen: \S/.test(line);
    const firstItem = (line) => /^Chosen: 1 \S/.test(line);
    // The article's lines of plain prose on the screen now, each to be read as it stands.
    const article = async () => {
      const prose = ((await page.evaluate(() => window.molvane.screenText())) ?? '').split('\n')
        .filter((line) => /^[ A-Za-z,.'-]+$/.test(line) && /[a-z]{3} [a-z]{3}/.test(line)).map((line) => line.trim().replace(/ +/g, ' '));
      return (line) => prose.length >= 3 && line === prose[0] && prose.every((want) => readingLines.includes(want));
    };
    let readingLines = [];
    await expectReading(page, chosen, 'name the main menu\'s chosen entry');
    await type(page, 'ArrowDown');
    for (const [key, shows, read] of [['Enter', 'enter reads', firstItem], ['Enter', 'position', article],
                                      ['Enter', 'enter reads', firstItem], ['Escape', '^P pause', chosen]]) {
      await page.keyboard.press(key);
      await expectText(page, shows, 20);
      const until = Date.now() + 5000;
      let wanted = read;
      do {
        if (read === article) wanted = await article();
        readingLines = await readingOf(page);
        if (readingLines.some(wanted)) break;
        await sleep(100);
      } while (Date.now() < until);
      assert(readingLines.some(wanted), `after ${key} (${shows}) the text for a screen reader is:\n${readingLines.join('\n')}`);
      await awaitKey(page);
    }

    await press(page, 's', 1000);
    const before = (await status(page)).audio.frames;
    await page.evaluate(() => { window.molvane.status.audio.peak = 0; });
    await sleep(1500);
    const stopped = (await status(page)).audio;
    assert(stopped.frames > before && stopped.peak === 0, `no silence after "s": ${JSON.stringify(stopped)}`);

    await page.keyboard.press('Escape');
    await expectText(page, 'thanks for reading', 15);
    await page.waitForFunction(() => window.molvane.status.exitCode !== null, { timeout: 20000 });
    assert((await status(page)).exitCode === 0, 'the magazine did not end with 0');
    assert(await page.$eval('#ended', (bar) => !bar.hidden), 'no end notice');
    assert(!overlap(await boxOf(page, '#ended'), await boxOf(page, '#canvas')), 'the end notice lies over the picture');
    assert(await page.$eval('#start', (cover) => cover.hidden), 'the cover lies over the last words');
    assert((await readingOf(page)).some((line) => line.includes('thanks for reading')), 'the last words are not read');
    await closePage(page);
  });

  // The setup answered once, a reload asks it no more.
  beginPart('Return');
  let reloaded = null;
  await check('SOUND.CFG is still there after a reload, and the setup is not asked again', async () => {
    const page = await pageWithConfig(server.url, null, problems);
    await answerSetup(page);
    await page.waitForFunction((key) => localStorage.getItem(key) !== null, { timeout: 10000 }, kStoredConfig);
    const kept = await page.evaluate(() => localStorage.getItem('molvane2/SOUND.CFG'));
    assert(kept !== null, 'SOUND.CFG is not in local storage');
    assert(Buffer.from(kept, 'base64')[0] === kSoundBlaster16, 'the stored card is not the Sound Blaster 16');
    await page.reload();
    await page.waitForFunction(() => window.molvane.status.readyMs !== null, { timeout: 30000 });
    await page.click('#start');
    await hurry(page);
    let asked = false;
    await expectText(page, '^P pause', 40, (screen) => { asked ||= screen.includes('sound setup'); });
    assert(!asked, 'the setup was asked again');
    await page.keyboard.press('Tab');  // the model's time at the page's pace again, for the next check
    reloaded = page;
  });

  await check('a hidden page stops the model and goes on without catching up, its music too', async () => {
    assert(reloaded, 'no page in the main menu');
    const modelTime = () => reloaded.evaluate(() => window.molvane.modelTimeMs());
    const before = await modelTime();
    const cover = await browser.newPage();
    await cover.bringToFront();
    assert(await reloaded.evaluate(() => document.hidden), 'the page is not hidden behind another');
    await sleep(kHiddenMs);
    await reloaded.bringToFront();
    await closePage(cover);
    await sleep(kSettle);
    const passed = (await modelTime()) - before;
    assert(passed < kSettle + 1000, `${passed.toFixed(0)} ms of model time passed over ${kHiddenMs + kSettle} ms`);
    assert(passed > kSettle / 2, `the model did not go on: ${passed.toFixed(0)} ms`);
    await reloaded.evaluate(() => { window.molvane.status.audio.peak = 0; });
    await sleep(1500);
    const playing = (await status(reloaded)).audio;
    assert(playing.peak > kAudible, `no music after the page was shown again: ${JSON.stringify(playing)}`);
  });

  beginPart('Pages');
  await check('on a touch screen its buttons are the keys; S stops the music and P plays it again', async () => {
    const page = await pageWithConfig(server.url, base64(kSoundBlaster16Config), problems);
    const devtools = await page.target().createCDPSession();
    await devtools.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    await page.reload();
    await ready(page);
    const tap = (selector) => page.$eval(`#touch button${selector}`, (button) => {
      button.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, cancelable: true, pointerType: 'touch' }));
    });
    assert(await page.$eval('#touch', (nav) => getComputedStyle(nav).display !== 'none'), 'no touch buttons');
    await tap('[data-key="Enter"]');  // starts the magazine
    await hurry(page);
    await expectText(page, '^P pause', 40);
    await awaitKey(page);
    await expectMusic(page, true);
    await tap('[data-key="s"]');
    await expectMusic(page, false);
    await tap('[data-key="p"]:not([data-ctrl])');
    await expectMusic(page, true);
    await tap('[data-key="Escape"]');
    await expectText(page, 'thanks for reading', 15);
    await closePage(page);
  });

  await check('the Hurry button and Tab hurry the waits: the model\'s time runs ahead of the page\'s, and Tab is no key', async () => {
    const page = await pageWithConfig(server.url, base64(kSoundBlaster16Config), problems);
    const pressed = () => page.$eval('#hurry', (button) => button.getAttribute('aria-pressed'));
    const times = () => page.evaluate(() => ({ model: window.molvane.modelTimeMs(), page: performance.now() }));
    await page.click('#start');
    await expectText(page, 'a text-mode magazine for the scene', 15);
    const title = await times();
    await page.click('#hurry');
    assert(await pressed() === 'true', 'the button does not show the hurry');
    await expectText(page, '^P pause', 15);
    const menu = await times();
    const ratio = (menu.model - title.model) / (menu.page - title.page);
    assert(ratio > 2, `the intro's model time passed ${ratio.toFixed(2)} times as fast as the page's`);
    await press(page, 'F1');
    await expectText(page, 'press a key to go back', 10);
    await press(page, 'Tab', 1000);
    assert(await pressed() === 'false', 'Tab did not end the hurry');
    assert((await screenText(page)).includes('press a key to go back'), 'Tab ended the help: the magazine got it as a key');
    const before = await times();
    await sleep(kSettle);
    const after = await times();
    const pace = (after.model - before.model) / (after.page - before.page);
    assert(pace > 0.8 && pace < 1.2, `the model's time keeps ${pace.toFixed(2)} of the page's pace once the hurry is off`);
    await closePage(page);
  });

  await check('the site holds only the files a web server serves, and the page needs no other', async () => {
    const { names, plain } = siteFiles(site);
    assert(JSON.stringify(plain) === JSON.stringify(kSiteFiles), `the site holds ${names.join(', ')}`);
    const index = fs.readFileSync(path.join(site, 'index.html'), 'utf8');
    for (const name of names.filter((n) => n !== 'index.html')) assert(index.includes(`"${name}"`), `index.html does not name ${name}`);
    assert(!/<style|\sstyle=|<script>/.test(index), 'index.html holds an inline style or script');
    const policy = /<meta http-equiv="Content-Security-Policy"\s+content="([^"]*)">/.exec(index);
    assert(policy?.[1] === kPolicy, `the page's policy is ${policy?.[1]}`);
    const asked = new Set();
    const page = await browser.newPage();
    page.on('response', (response) => {
      const url = new URL(response.url());
      if (url.protocol.startsWith('http')) asked.add(`${url.pathname} ${response.status()}`);
    });
    await page.goto(server.url);
    await ready(page);
    await closePage(page);
    const strange = [...asked].filter((line) => {
      const [pathname, code] = line.split(' ');
      return !['200', '304'].includes(code) || !(pathname === '/' || names.includes(pathname.slice(1)));
    });
    assert(strange.length === 0, `the page asked for ${strange.join(', ')}`);
  });

  await check('the cover names every key of the touch bar, and that Esc in an article ends the magazine', async () => {
    const page = await openPage(browser, server.url, problems);
    const { cover, keys } = await page.evaluate(() => ({
      cover: document.getElementById('start').innerText.replace(/\s+/g, ' '),
      keys: [...document.querySelectorAll('#touch button')].map(
        (button) => (button.dataset.key.startsWith('Arrow') ? button.dataset.key.slice(5) : button.dataset.name ?? button.textContent)),
    }));
    assert(keys.length > 0, 'no touch buttons to compare with');
    for (const key of keys) {
      const word = new RegExp(`(^|[\\s,;(])${key.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}($|[\\s,;.)])`);
      assert(word.test(cover), `the cover does not name ${key}: ${cover}`);
    }
    assert(/In an article [^.]*Esc ends the magazine/.test(cover), `the cover does not say what Esc does in an article: ${cover}`);
    assert(!/Esc goes back;/.test(cover) && /Esc in a section menu goes back/.test(cover),
           `the cover does not say where Esc goes back: ${cover}`);
    await closePage(page);
  });

  // Each a stored value that no SOUND.CFG is: the start of a good one, one byte too many,
  // and no base64 at all.
  beginPart('Failures');
  const goodConfig = Buffer.from(kSoundBlaster16Config);
  for (const [name, value] of [['5 bytes long', base64(goodConfig.subarray(0, 5))],
                               ['9 bytes long', base64(Buffer.concat([goodConfig, Buffer.from([0])]))],
                               ['not base64', '%not base64%']]) {
    await check(`a stored SOUND.CFG that is ${name} counts as none: the setup asks`, async () => {
      const seen = [];
      const page = await pageWithConfig(server.url, value, seen);
      await page.click('#start');
      await expectText(page, 'page 1/5', 15);
      assert(await page.evaluate((key) => localStorage.getItem(key), kStoredConfig) === null, 'the bad value is still kept');
      assert(seen.length === 0, seen.join('\n'));
      await closePage(page);
    });
  }

  // Without a sound path: an old browser, and a page over plain http from another host,
  // where AudioWorkletNode is there and the context has no audioWorklet.
  for (const [name, url, setUp] of [
    ['a browser without AudioWorkletNode', server.url, () => { delete window.AudioWorkletNode; }],
    ['a page over plain http from another host', asRemote(server.url), null],
  ]) {
    await check(`in ${name} the magazine plays silently and the page says so in one line`, async () => {
      const seen = [];
      const page = await pageWithConfig(url, base64(kSoundBlaster16Config), seen, setUp);
      assert(await page.evaluate(() => typeof AudioWorkletNode === 'function' && !window.isSecureContext) === !setUp,
             'the page is not the case it stands for');
      await page.click('#start');
      await page.waitForFunction(() => document.getElementById('note').textContent.includes('without sound'), { timeout: 10000 });
      const before = await page.evaluate(() => window.molvane.modelTimeMs());
      await sleep(kSettle);
      assert(await page.evaluate(() => window.molvane.modelTimeMs()) > before + kSettle / 2, 'the model stands still');
      const note = await page.$eval('#note', (line) => ({
        text: line.hidden ? null : line.textContent,
        lines: Math.round(line.clientHeight / parseFloat(getComputedStyle(line).lineHeight)),
      }));
      assert(note.text && note.text.includes('without sound'), `the page does not say it plays without sound: ${note.text}`);
      assert(note.lines === 1, `the note takes ${note.lines} lines`);
      assert((await status(page)).audio.frames === 0, 'sound went somewhere');
      assert(seen.length === 0, seen.join('\n'));
      await closePage(page);
    });
  }

  await check('a browser that keeps nothing for the page: the magazine runs, the line says the setup is not kept, and "Sound setup again" says why it has nothing to forget', async () => {
    const seen = [];
    const page = await openPage(browser, server.url, seen, () => {
      Object.defineProperty(window, 'localStorage', { get: () => { throw new DOMException('refused', 'SecurityError'); } });
    });
    await answerSetup(page);
    await page.waitForFunction(() => document.getElementById('note').textContent.includes('not kept'), { timeout: 10000 });
    const before = await page.evaluate(() => window.molvane.modelTimeMs());
    await page.click('#setup');
    await page.waitForFunction(() => document.getElementById('note').textContent.includes('Nothing to forget'), { timeout: 5000 });
    await sleep(1000);
    assert(await page.evaluate(() => window.molvane.modelTimeMs()) > before, 'the magazine stopped');
    assert(seen.length === 0, seen.join('\n'));
    await closePage(page);
  });

  await check('a stored setting that no card can play shows the magazine\'s message beside the end notice, which offers the setup', async () => {
    const seen = [];
    const page = await pageWithConfig(server.url, kUnplayableConfig, seen);
    await page.click('#start');
    await page.waitForFunction(() => window.molvane.status.exitCode !== null, { timeout: 20000 });
    await expectReading(page, (line) => line === kSoundSystemError, 'read the magazine\'s message');
    const ended = await page.$eval('#ended', (bar) => (bar.hidden ? null : bar.innerText));
    assert(ended?.includes(kSoundSystemError), `the end notice says: ${ended}`);
    assert(!overlap(await boxOf(page, '#ended'), await boxOf(page, '#canvas')), 'the end notice lies over the message');
    assert(await page.evaluate(() => document.activeElement.id) === 'ended-setup', 'the setup is not what the notice offers first');
    // The message drawn: its row holds light grey dots on black, the rest of the screen none.
    const lit = await page.evaluate(() => {
      const canvas = document.getElementById('canvas');
      const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      const placed = window.molvane.placed();
      let top = 0, rest = 0;
      for (let i = 0; i < pixels.length; i += 4) {
        if (pixels[i] > 0) (Math.floor(i / 4 / canvas.width) - placed.y < placed.height / 25 ? ++top : ++rest);
      }
      return { top, rest };
    });
    assert(lit.top > 0 && lit.rest === 0, `the message is not alone on the first row: ${JSON.stringify(lit)}`);
    await Promise.all([page.waitForNavigation(), page.click('#ended-setup')]);
    await ready(page);
    assert(await page.evaluate((key) => localStorage.getItem(key), kStoredConfig) === null, 'the setting is still kept');
    await page.click('#start');
    await expectText(page, 'page 1/5', 15);
    assert(seen.length === 0, seen.join('\n'));
    await closePage(page);
  });

  // A browser that refuses the full screen, and one that has none for an element (as on
  // some phones): the line says so, or the button is not offered; the page goes on.
  for (const [name, setUp, refused] of [
    ['refuses the full screen', () => {
      Element.prototype.requestFullscreen = () => Promise.reject(new TypeError('not allowed here'));
    }, true],
    ['has no full screen for an element', () => { delete Element.prototype.requestFullscreen; }, false],
  ]) {
    await check(`a browser that ${name}: the page says so or offers none, and goes on`, async () => {
      const seen = [];
      const page = await openPage(browser, server.url, seen, setUp);
      const button = await page.$('#fullscreen');
      assert(await button.isVisible() === refused, `the full screen button is ${refused ? 'not ' : ''}offered`);
      if (refused) {
        await button.click();
        await page.waitForFunction(() => document.getElementById('note').textContent.includes('Full screen'), { timeout: 5000 });
      }
      assert(await page.$eval('#start', (cover) => !cover.hidden && cover.innerText.includes('to start')), 'the cover does not offer the start');
      assert(seen.length === 0, seen.join('\n'));
      await closePage(page);
    });
  }

  for (const file of ['molvane2.js', 'molvane2.wasm', 'molvane2.data']) {
    await check(`a page whose ${file} does not load says so instead of staying blank`, async () => {
      const [stem, extension] = file.split('.');
      const page = await browser.newPage();
      await page.setRequestInterception(true);
      page.on('request', (request) => {
        if (new RegExp(`^/${stem}\\.[0-9a-f]+\\.${extension}$`).test(new URL(request.url()).pathname)) request.respond({ status: 404, body: 'gone' });
        else request.continue();
      });
      await page.goto(server.url);
      await page.waitForFunction(() => {
        const cover = document.getElementById('start');
        return !cover.hidden && cover.innerText.includes('The page stopped');
      }, { timeout: 20000 });
      await closePage(page);
    });
  }

  // A phone: upright the picture takes the width and the page says once that turning helps;
  // a swipe and the wheel move the main menu's choice; full screen keeps the keys; sideways
  // the keys stand beside the picture. Its two screenshots are left in the build tree.
  beginPart('Phone');
  await check('on a phone the picture takes the width upright and the height sideways, with the keys beside it; full screen keeps the keys; a swipe and the wheel move the choice', async () => {
    const page = await pageWithConfig(server.url, base64(kSoundBlaster16Config), problems);
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    await ready(page);
    const layout = async () => ({ screen: await boxOf(page, '#screen'), canvas: await boxOf(page, '#canvas'), keys: await boxOf(page, '#touch') });
    let boxes = await layout();
    assert(Math.abs(boxes.screen.width - 390) < 1 && Math.abs(boxes.screen.height - 390 * 400 / 720) < 1 &&
           boxes.keys.y >= boxes.screen.y + boxes.screen.height - 1,
           `upright, the picture does not take the width with the keys under it: ${JSON.stringify(boxes)}`);
    assert((await page.$eval('#note', (line) => line.textContent)).includes('Turn the phone'), 'the page does not say to turn the phone');

    await page.tap('#touch button[data-key="Enter"]');  // starts the magazine
    await hurry(page);
    await expectText(page, '^P pause', 40);
    await awaitKey(page);
    const chosenNow = async () => (await readingOf(page)).find((line) => line.startsWith('Chosen: '));
    await expectReading(page, (line) => line.startsWith('Chosen: '), 'name the main menu\'s chosen entry');
    const first = await chosenNow();
    const middle = { x: boxes.canvas.x + boxes.canvas.width / 2, y: boxes.canvas.y + boxes.canvas.height / 2 };
    await page.touchscreen.touchStart(middle.x, middle.y);
    await page.touchscreen.touchMove(middle.x, middle.y - boxes.canvas.height / 25 * 1.5);
    await page.touchscreen.touchEnd();
    await expectReading(page, (line) => line.startsWith('Chosen: ') && line !== first, 'follow a swipe up to the next entry');
    await awaitKey(page);
    // A touch screen has no wheel of its own: the event a wheel's notch up gives.
    await page.$eval('#screen', (screen) => screen.dispatchEvent(new WheelEvent('wheel', { deltaY: -100, bubbles: true, cancelable: true })));
    await expectReading(page, (line) => line === first, 'follow the wheel back up');

    await page.tap('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement?.id === 'stage', { timeout: 5000 });
    assert(await page.$eval('#touch', (keys) => document.fullscreenElement.contains(keys) && keys.getBoundingClientRect().height > 0),
           'the keys are not in full screen');
    await page.evaluate(() => document.exitFullscreen());
    await page.screenshot({ path: path.join(build, 'web-phone-upright.png') });

    await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    await page.waitForFunction(() => window.matchMedia('(orientation: landscape)').matches);
    await sleep(300);
    boxes = await layout();
    assert(boxes.keys.x >= boxes.canvas.x + boxes.canvas.width - 1 && boxes.canvas.height > 0.9 * 390,
           `sideways, the keys are not beside a picture of the height: ${JSON.stringify(boxes)}`);
    assert(await page.$eval('#note', (line) => line.hidden || !line.textContent.includes('Turn the phone')), 'sideways, the page still says to turn');
    await page.screenshot({ path: path.join(build, 'web-phone-sideways.png') });
    await closePage(page);
  });

  // The picture fills the space: a whole multiple where it covers at least three quarters
  // of the largest size that fits, else that size; every dot the same whole number of
  // device pixels in a whole multiple, and in a scaled one every pixel that lies within one
  // dot is that dot's colour. The screen shows the canvas's pixels as they are, also at 3
  // device pixels a CSS pixel, where a size in CSS px cannot name 800 rows.
  beginPart('Scale');
  const phone = (width, height, ratio) => ({ width, height, deviceScaleFactor: ratio, isMobile: true, hasTouch: true });
  for (const view of [
    { name: 'a 390x844 touch phone at 2x', viewport: phone(390, 844, 2), whole: true },
    { name: 'a 390x844 touch phone at 3x', viewport: phone(390, 844, 3), whole: false },
    { name: 'an 844x390 touch phone at 3x', viewport: phone(844, 390, 3), whole: false },
    { name: 'an 844x310 view at 3x', viewport: { width: 844, height: 310, deviceScaleFactor: 3 }, whole: true },
    { name: 'a 1280x800 desktop', viewport: { width: 1280, height: 800, deviceScaleFactor: 1 }, whole: false },
    { name: 'a 1600x1000 desktop', viewport: { width: 1600, height: 1000, deviceScaleFactor: 1 }, whole: true },
  ]) {
    await check(`on ${view.name} the picture fills the space with even dots, and in 4:3, as the screen shows it`, async () => {
      const page = await openPage(browser, server.url, problems);
      await page.setViewport(view.viewport);  // a new touch setting loads the page again
      await ready(page);
      const run = await page.evaluate(() => window.molvane.runScript('wait 6000\nshot setup.png\n'));
      const dots = Buffer.from(run.shots['setup.png'].rgba, 'base64');
      for (const [shape, height, whole] of [['9:5', 400, view.whole], ['4:3', 540, false]]) {
        if (shape === '4:3') await page.click('#four-by-three');
        // Once the browser has laid the page out again and told the page its new size.
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
        const { placed, canvas, box, space, rgba } = await page.evaluate(() => {
          const canvas = document.getElementById('canvas');
          const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
          let binary = '';
          for (let i = 0; i < pixels.length; i += 0x8000) binary += String.fromCharCode(...pixels.subarray(i, i + 0x8000));
          const ratio = window.devicePixelRatio, box = canvas.getBoundingClientRect();
          return {
            placed: window.molvane.placed(), canvas: { width: canvas.width, height: canvas.height },
            box: { x: box.x * ratio, y: box.y * ratio, width: box.width * ratio, height: box.height * ratio },
            space: document.getElementById('screen').getBoundingClientRect().toJSON(), rgba: btoa(binary),
          };
        });
        const where = `${shape}: ${JSON.stringify({ placed, canvas, box })}`;
        assert(canvas.width === box.width && canvas.height === box.height &&
               space.width - box.width / view.viewport.deviceScaleFactor < 1 && space.height - box.height / view.viewport.deviceScaleFactor < 1,
               `the canvas does not hold the device pixels of the space: ${where}`);
        assert(Math.abs(placed.width * height - placed.height * 720) <= 720, `not ${shape}: ${where}`);
        assert(placed.x >= 0 && placed.y >= 0 && placed.x + placed.width <= canvas.width && placed.y + placed.height <= canvas.height,
               `the picture is not inside the space: ${where}`);
        const fits = Math.min(canvas.width / 720, canvas.height / height), n = Math.floor(fits);
        if (n * n >= 0.75 * fits * fits)
          assert(placed.width === 720 * n && placed.height === height * n, `not ${n} times the picture: ${where}`);
        else
          assert(canvas.width - placed.width <= 1 || canvas.height - placed.height <= 1, `the picture does not fill the space: ${where}`);
        assert(placed.whole === whole, `the dots are ${placed.whole ? '' : 'not '}a whole number of pixels each: ${where}`);
        // The dot a pixel of the canvas must show, or -1 where it may blend two: in a scaled
        // view, a pixel whose two nearest pixels of the sharp picture lie in one dot.
        const dotAt = (x, y) => {
          const along = (at, place, size, dots, per) => {
            if (at < place || at >= place + size) return -2;
            if (size === dots * per) return Math.floor((at - place) / per);
            const source = (at - place + 0.5) * dots * per / size - 0.5, near = Math.floor(source);
            const first = Math.floor(Math.max(0, near) / per), second = Math.floor(Math.min(dots * per - 1, near + 1) / per);
            return first === second ? first : -1;
          };
          const column = along(x, placed.x, placed.width, 720, placed.across), row = along(y, placed.y, placed.height, 400, placed.down);
          if (column === -2 || row === -2) return -2;  // the black around the picture
          return column < 0 || row < 0 ? -1 : row * 720 + column;
        };
        const drawn = Buffer.from(rgba, 'base64');
        const shot = PNG.sync.read(await page.screenshot());
        const x0 = Math.round(box.x), y0 = Math.round(box.y);
        // Dot rows with a pixel of the canvas that is not its dot, and with a pixel of the
        // screen that is not the canvas's.
        const wrongRows = new Set(), offRows = new Set();
        let checked = 0;
        for (let y = 0; y < canvas.height; ++y) {
          for (let x = 0; x < canvas.width; ++x) {
            const pixel = (y * canvas.width + x) * 4, screen = ((y0 + y) * shot.width + x0 + x) * 4;
            const dot = dotAt(x, y), row = dot === -2 ? 'black' : Math.floor((y - placed.y) / (placed.height / 400));
            for (let c = 0; c < 3; ++c) {
              if (shot.data[screen + c] !== drawn[pixel + c]) offRows.add(row);
              if (dot === -1) continue;
              ++checked;
              if (drawn[pixel + c] !== (dot === -2 ? 0 : dots[dot * 4 + c])) wrongRows.add(row);
            }
          }
        }
        const rows = (set) => `${set.size} dot rows (${[...set].slice(0, 8).join(', ')}${set.size > 8 ? ', ...' : ''})`;
        assert(checked > 0.1 * placed.width * placed.height * 3, `too few pixels lie within one dot: ${where}`);
        assert(wrongRows.size === 0, `on the canvas, pixels of ${rows(wrongRows)} are not the dot under them: ${where}`);
        assert(offRows.size === 0, `on the screen, pixels of ${rows(offRows)} are not the canvas's: ${where}`);
      }
      await closePage(page);
    });
  }

  beginPart('Issue');
  await check('a new issue made with molvane2-tool new is a site of its own, with its own title, with make web ISSUE=DIR', async () => {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'molvane-issue-'));
    try {
      // The skeleton of a new issue, its files named in another case as DOS would not mind.
      const issue = path.join(work, 'issue');
      const tool = path.join(build, 'molvane2-tool');
      execFileSync(tool, ['new', issue], { stdio: 'pipe' });
      // Issue #3 of a magazine of its own name: the page's title says so.
      const words = path.join(issue, 'issue.txt');
      fs.writeFileSync(words, fs.readFileSync(words, 'utf8').replace('name: Molvane', 'name: Kelpie')
        .replace('number: 2', 'number: 3'));
      execFileSync(tool, ['build', issue], { stdio: 'pipe' });
      fs.renameSync(path.join(issue, 'Molvane2.DSM'), path.join(issue, 'MOLVANE2.DSM'));
      fs.renameSync(path.join(issue, 'Molvane2.Dat'), path.join(issue, 'molvane2.dat'));
      const firstTitle = (dat) => {
        const lines = fs.readFileSync(dat).toString('latin1').split('\r\n');
        return lines[lines.indexOf('Intro') + 2];  // after the section's line and its first marker
      };
      const changed = firstTitle(path.join(issue, 'molvane2.dat'));
      const title = firstTitle(path.join(files, 'Molvane2.Dat'));
      assert(changed && title && changed !== title, `the first items' titles: "${changed}" and "${title}"`);

      const env = { ...process.env };
      // As many jobs as the make that runs the tests was given, else one a core: the build
      // of the other issue's module is most of this run's time.
      const jobs = /(?:^|\s)-j(\d+)/.exec(env.MAKEFLAGS ?? '')?.[1] ?? os.availableParallelism();
      for (const name of ['MAKEFLAGS', 'MFLAGS', 'MAKELEVEL']) delete env[name];
      const web = path.join(work, 'web');
      try {
        // The native tree is built already (make test may still be building the rest of it):
        // make takes it as it is.
        execFileSync('make', ['-C', source, '-o', 'program', '-o', 'deps-web', 'web', `ISSUE=${issue}`,
                              `WEB_BUILD=${web}`, `BUILD=${build}`, `JOBS=${jobs}`],
                     { env, stdio: 'pipe' });
      } catch (error) {
        throw new Error(`make web ISSUE=DIR failed: ${error.stderr}`);
      }
      const other = path.join(web, 'site');
      const { names, plain } = siteFiles(other);
      assert(JSON.stringify(plain) === JSON.stringify(kSiteFiles), `the issue's site holds ${names.join(', ')}`);
      const data = names.find((name) => name.endsWith('.data'));
      assert(!fs.existsSync(path.join(site, data)), 'the other issue\'s files have the same name as this one\'s');

      const otherServer = await serve(other);
      try {
        for (const [url, shows, hides, heading] of [[otherServer.url, changed, title, 'Kelpie #3'],
                                                    [server.url, title, changed, 'Molvane #2']]) {
          const page = await openPage(browser, url, problems);
          const shown = await page.evaluate(() => [document.title, document.querySelector('#start h1').textContent]);
          assert(shown[0] === heading && shown[1] === heading, `the site of ${url} is titled ${shown.join(' / ')}`);
          const run = await page.evaluate((script) => window.molvane.runScript(script), kToFirstSection);
          const menu = run.texts['section.txt'] ?? '';
          assert(menu.includes(shows) && !menu.includes(hides), `the site of ${url} shows:\n${menu}`);
          await closePage(page);
        }
      } finally {
        otherServer.close();
      }
    } finally {
      fs.rmSync(work, { recursive: true, force: true });
    }
  });

  beginPart(null);
  await check('the pages made no console error and no request to another host', async () => {
    assert(problems.length === 0, problems.join('\n'));
  });
} finally {
  await browser.close();
  server.close();
}
if (onlyPart && checksOfThePart === 0) {
  console.log(`FAIL no check belongs to the part ${onlyPart}`);
  failures.push(onlyPart);
}
process.exit(failures.length === 0 ? 0 : 1);
