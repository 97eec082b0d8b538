// The magazine in a web page, in Debian's chromium: the page loads cleanly, its canvas after
// a key script equals the native headless PNGs, a reader's keys reach every screen on the
// real clock, the music is heard and stops, SOUND.CFG outlives a reload, a hidden page stops
// the model, and the touch buttons and the picture's sizes work.
// Usage: node web_test.mjs MOLVANE2 DIRECTORY_WITH_THE_ISSUE_FILES SITE_DIRECTORY [PART]
// PART runs the checks of one part alone (the parts share no page, so they run side by side
// as tests of their own); without it, every part.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { PNG } from 'pngjs';

import { expectText, launch, openPage, press, serve, sleep, status } from './page_driver.mjs';

const [program, files, site] = process.argv.slice(2, 5).map((p) => path.resolve(p));
const onlyPart = process.argv[5];
const here = path.dirname(fileURLToPath(import.meta.url));
const kSoundBlaster16 = 4;  // the card byte of SOUND.CFG
const kAudible = 0.01;      // a peak above this is sound
// A screen throws away keys typed before it has drawn itself and waits: keys go this long
// after its text shows.
const kSettle = 3000;
const kHiddenMs = 4000;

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
      await page.close();
    } finally {
      fs.rmSync(work, { recursive: true, force: true });
    }
  });

  beginPart('Reader');
  let page = null, reloaded = null;
  await check('a reader\'s keys on the real clock reach the menus, an article, and the end; the music plays and stops', async () => {
    page = await openPage(browser, server.url, problems);
    await page.click('#start');
    await expectText(page, 'page 1/5', 15);
    await sleep(4000);  // the setup's list takes keys once its colours are back
    for (let i = 0; i < 4; ++i) await press(page, 'ArrowDown', 300);
    await press(page, 'Enter');
    for (const next of ['page 2/5', 'page 3/5', 'page 4/5', 'page 5/5']) {
      await expectText(page, next, 10);
      await sleep(kSettle);
      await press(page, 'Enter');
    }
    await expectText(page, '^P pause', 40);
    await sleep(1000);
    await page.evaluate(() => { window.molvane.status.audio.peak = 0; });
    await sleep(1500);
    const playing = (await status(page)).audio;
    assert(playing.frames > 0 && playing.peak > kAudible, `the worklet got no music: ${JSON.stringify(playing)}`);

    // A section, an article, back to the section and to the main menu.
    await press(page, 'ArrowDown');
    for (const [key, shows] of [['Enter', 'enter reads'], ['Enter', 'position'], ['Enter', 'enter reads'], ['Escape', '^P pause']]) {
      await press(page, key);
      await expectText(page, shows, 20);
      await sleep(kSettle);
    }

    await press(page, 's', 1000);
    const before = (await status(page)).audio.frames;
    await page.evaluate(() => { window.molvane.status.audio.peak = 0; });
    await sleep(1500);
    const stopped = (await status(page)).audio;
    assert(stopped.frames > before && stopped.peak === 0, `no silence after "s": ${JSON.stringify(stopped)}`);

    await press(page, 'Escape');
    await expectText(page, 'thanks for reading', 15);
    await page.waitForFunction(() => window.molvane.status.exitCode !== null, { timeout: 20000 });
    assert((await status(page)).exitCode === 0, 'the magazine did not end with 0');
  });

  await check('SOUND.CFG is still there after a reload, and the setup is not asked again', async () => {
    assert(page, 'no page from the reader\'s run');
    const kept = await page.evaluate(() => localStorage.getItem('molvane2/SOUND.CFG'));
    assert(kept !== null, 'SOUND.CFG is not in local storage');
    assert(Buffer.from(kept, 'base64')[0] === kSoundBlaster16, 'the stored card is not the Sound Blaster 16');
    await page.reload();
    await page.waitForFunction(() => window.molvane.status.readyMs !== null, { timeout: 30000 });
    await page.click('#start');
    let asked = false;
    await expectText(page, '^P pause', 40, (screen) => { asked ||= screen.includes('sound setup'); });
    assert(!asked, 'the setup was asked again');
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
    await cover.close();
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
  await check('on a touch screen its buttons are the keys; the picture scales by whole numbers, and to 4:3', async () => {
    const page = await openPage(browser, server.url, problems);
    await page.setViewport({ width: 1600, height: 1000 });
    const devtools = await page.target().createCDPSession();
    await devtools.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    await page.evaluate((config) => localStorage.setItem('molvane2/SOUND.CFG', config),
                        Buffer.from([kSoundBlaster16, 0x00, 0x20, 0x02, 0x05, 0x01, 0x44, 0xac]).toString('base64'));
    await page.reload();
    await page.waitForFunction(() => window.molvane.status.readyMs !== null, { timeout: 30000 });
    const size = () => page.evaluate(() => {
      const box = document.getElementById('canvas').getBoundingClientRect();
      return [box.width, box.height];
    });
    const [width, height] = await size();
    assert(width % 720 === 0 && width / 720 === height / 400 && width > 720, `the picture is ${width}x${height}`);
    await page.click('#four-by-three');
    const [wide, high] = await size();
    assert(wide % 720 === 0 && wide * 3 === high * 4, `the 4:3 picture is ${wide}x${high}`);

    const tap = (key) => page.$eval(`#touch button[data-key="${key}"]`, (button) => {
      button.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, cancelable: true, pointerType: 'touch' }));
    });
    assert(await page.$eval('#touch', (nav) => getComputedStyle(nav).display !== 'none'), 'no touch buttons');
    await tap('Enter');  // starts the magazine
    await expectText(page, '^P pause', 40);
    await sleep(kSettle);
    await tap('Escape');
    await expectText(page, 'thanks for reading', 15);
    await page.close();
  });

  beginPart(null);
  await check('the pages made no console error and no request to another host', async () => {
    assert(problems.length === 0, problems.join('\n'));
  });
} finally {
  await browser.close();
  server.close();
}
if (checksOfThePart === 0) {
  console.log(`FAIL no check belongs to the part ${onlyPart}`);
  failures.push(onlyPart);
}
process.exit(failures.length === 0 ? 0 : 1);
