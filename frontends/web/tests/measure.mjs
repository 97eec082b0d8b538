// The web page's figures: the transfer size of everything it loads (gzip, as a web server
// would send it), the time from the start of the load to the module being ready and to the
// first frame drawn, and the CPU use of all of chromium's processes over 20 s of the idle
// main menu with a Sound Blaster 16 at 44100 Hz playing (against the same page left
// unstarted). Usage: node measure.mjs SITE_DIRECTORY
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import { expectText, launch, openPage, serve, sleep, status } from './page_driver.mjs';

const site = path.resolve(process.argv[2] || 'build-web/site');
const kSeconds = 20;
const kSoundBlaster16 = Buffer.from([0x04, 0x00, 0x20, 0x02, 0x05, 0x01, 0x44, 0xac]).toString('base64');
const hz = 100;  // USER_HZ of /proc/PID/stat on Linux

// CPU ticks of the process `pid` and all its descendants.
function treeTicks(pid) {
  let ticks = 0;
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
    } catch {
      continue;
    }
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    children.set(Number(entry), { parent: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]) });
  }
  const pending = [pid];
  while (pending.length) {
    const current = pending.pop();
    ticks += children.get(current)?.ticks ?? 0;
    for (const [child, info] of children) if (info.parent === current) pending.push(child);
  }
  return ticks;
}

async function cpuOver(browser, seconds) {
  const pid = browser.process().pid;
  const before = treeTicks(pid), start = Date.now();
  await sleep(seconds * 1000);
  return (100 * (treeTicks(pid) - before) / hz) / ((Date.now() - start) / 1000);
}

const server = await serve(site);
const browser = await launch();
try {
  const problems = [];
  const requested = new Set();
  const page = await browser.newPage();
  page.on('request', (request) => requested.add(new URL(request.url()).pathname));
  await page.goto(server.url);
  await page.evaluate((config) => localStorage.setItem('molvane2/SOUND.CFG', config), kSoundBlaster16);
  requested.clear();
  await page.reload();
  await page.waitForFunction(() => window.molvane.status.readyMs !== null);
  await page.click('#start');
  await page.waitForFunction(() => window.molvane.status.firstFrameMs !== null);
  const times = await status(page);
  await expectText(page, '^P pause', 40);
  await sleep(2000);
  const running = await cpuOver(browser, kSeconds);

  // The site's files; the worklet's module is fetched where the page's requests do not show.
  const files = ['index.html', 'molvane.js', 'molvane2.js', 'molvane2.wasm', 'molvane2.data', 'sound_worklet.js'];
  for (const name of requested) {
    if (!files.includes(path.basename(name)) && name !== '/') throw new Error(`the page loaded ${name} as well`);
  }
  let total = 0, raw = 0;
  const sizes = [];
  for (const name of files) {
    const bytes = fs.readFileSync(path.join(site, name));
    const size = zlib.gzipSync(bytes, { level: 9 }).length;
    total += size;
    raw += bytes.length;
    sizes.push(`${name} ${(size / 1024).toFixed(1)}`);
  }

  const unstarted = await openPage(browser, server.url, problems);
  await page.close();
  await sleep(1000);
  const baseline = await cpuOver(browser, kSeconds);
  await unstarted.close();

  console.log(`transfer (gzip -9): ${(total / 1024).toFixed(1)} KB (${sizes.join(', ')} KB); ${(raw / 1024).toFixed(1)} KB unpacked`);
  console.log(`module ready ${times.readyMs.toFixed(0)} ms after the load began; first frame ${times.firstFrameMs.toFixed(0)} ms (the start clicked as soon as it was ready)`);
  console.log(`chromium, all processes: ${running.toFixed(2)} % of one core over ${kSeconds} s of the idle main menu; ${baseline.toFixed(2)} % with the page loaded and not started`);
} finally {
  await browser.close();
  server.close();
}
