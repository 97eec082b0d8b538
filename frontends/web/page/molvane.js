// The page around the magazine's WebAssembly module (molvane2.js): the canvas, keys, swipes
// and the wheel, sound through an AudioWorklet, waits that yield to the browser, SOUND.CFG in
// local storage, the screen's words for a screen reader, and window.molvane for tests (a key
// script on the virtual clock, the page's figures). What goes wrong in the page's own code is
// said on the page: a line when it plays on without sound or settings, the cover when it
// cannot go on. The site's files are named by their content; the page's script tag names
// the module's own files.
'use strict';

(() => {
  const kScreenWidth = 720, kScreenHeight = 400, kFourByThreeHeight = 540;
  const kStorePrefix = 'molvane2/';
  const kSoundConfig = 'SOUND.CFG';
  const kSoundConfigBytes = 8;
  // A whole multiple of the picture is shown when it covers at least this share of the
  // largest size that fits; else that size.
  const kWholeShare = 3 / 4;

  const files = document.currentScript.dataset;
  const stage = document.getElementById('stage');
  const screen = document.getElementById('screen');
  const canvas = document.getElementById('canvas');
  const view = canvas.getContext('2d');
  // The picture at 720x400, as the magazine draws it.
  const picture = document.createElement('canvas');
  picture.width = kScreenWidth;
  picture.height = kScreenHeight;
  const context = picture.getContext('2d');
  // The picture with every dot the same whole number of pixels across and down, the next
  // whole multiple at or above the view; the view shows it as it is, or scaled down smoothly.
  const sharp = document.createElement('canvas');
  const sharpContext = sharp.getContext('2d');
  // Where the picture lies on the canvas (device pixels), and how many of sharp's pixels a
  // dot takes across and down.
  let placed = { x: 0, y: 0, width: kScreenWidth, height: kScreenHeight, across: 1, down: 1, whole: true };
  const cover = document.getElementById('start');
  const note = document.getElementById('note');
  const fourByThreeButton = document.getElementById('four-by-three');
  const hurryButton = document.getElementById('hurry');  // Tab, pressed while the waits are hurried
  const endedBar = document.getElementById('ended');
  const reading = document.getElementById('reading');
  document.getElementById('title').textContent = document.title;

  // What tests and measurements read.
  const status = { readyMs: null, firstFrameMs: null, exitCode: null, audio: { frames: 0, peak: 0 } };
  const shots = {}, texts = {};

  let ready = false, startWanted = false, started = false;
  let frontend = 0;     // the running front-end, 0 before and after the run
  let wakeEarly = null; // ends the wait in progress (a key came)
  let hiddenSince = document.hidden ? performance.now() : null;
  const shownAgain = [];  // waits that ended while the page was hidden
  let sound = null;       // { context, node, sink, channels }
  let fourByThree = false;
  let failed = false;
  let lastError = '';     // the module's last line on stderr
  let words = '';         // the screen's words, as the module last gave them

  // One line under the picture: what the page does without (sound, kept settings).
  function tell(text) {
    note.textContent = text;
    note.title = text;
    note.hidden = false;
  }

  // The page cannot go on: the cover says why, and a click loads the page again.
  function fail(what) {
    if (failed) return;
    failed = true;
    frontend = 0;
    cover.textContent = `The page stopped: ${what}. Click to load it again.`;
    cover.hidden = false;
    cover.onclick = () => location.reload();
  }

  // Errors that nothing caught in the page's own scripts (not in another's, such as a
  // browser extension's); a script or file that did not load names itself.
  window.addEventListener('error', (event) => {
    if (event.target instanceof Element) fail(`${event.target.src || event.target.href || event.target.tagName} did not load`);
    else if (event.filename?.startsWith(location.origin)) fail(event.message || String(event.error));
  }, true);
  window.addEventListener('unhandledrejection', (event) => fail(String(event.reason?.message ?? event.reason)));

  // Local storage may be refused (a browser that keeps nothing for the site): the magazine
  // then runs with what it has, and the setup asks at every start.
  function stored(name) {
    try {
      return localStorage.getItem(kStorePrefix + name);
    } catch {
      return null;
    }
  }

  // False when the browser refused; the line under the picture then says why.
  function store(name, value) {
    try {
      if (value === null) localStorage.removeItem(kStorePrefix + name);
      else localStorage.setItem(kStorePrefix + name, value);
      return true;
    } catch (error) {
      tell(`The sound setup is not kept: the browser keeps nothing for this page (${error.message}).`);
      return false;
    }
  }

  // Timer wake-ups come back through a message: a chain of timers set from timers would be
  // held to 4 ms steps by the browser.
  const wakeChannel = new MessageChannel();
  const wakes = new Map();
  let nextWake = 0;
  wakeChannel.port1.onmessage = (event) => {
    const wake = wakes.get(event.data);
    wakes.delete(event.data);
    if (wake) wake();
  };

  function wait(ms) {
    return new Promise((resolve) => {
      const id = nextWake++;
      const deadline = performance.now() + ms;
      // Whole milliseconds, rounded up: the browser would round down, and a wake-up just
      // before the deadline would only be followed by another.
      const timer = setTimeout(() => wakeChannel.port2.postMessage(id), Math.ceil(ms));
      const end = (result) => {
        clearTimeout(timer);
        wakes.delete(id);
        wakeEarly = null;
        resolve(result);
      };
      wakeEarly = () => end(-1);
      wakes.set(id, () => {
        if (!document.hidden) return end(0);
        // The model stays stopped until the page is seen again; the time it was hidden
        // past the deadline does not count.
        shownAgain.push((since) => end(Math.max(0, performance.now() - Math.max(deadline, since))));
      });
    });
  }

  document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      hiddenSince = performance.now();
      if (sound) sound.context.suspend();
      return;
    }
    const since = hiddenSince ?? performance.now();
    hiddenSince = null;
    if (sound) sound.context.resume();
    for (const wake of shownAgain.splice(0)) wake(since);
  });

  // Copies the area (x, y, areaWidth, areaHeight) of the picture at `pointer` to the canvas.
  function draw(pointer, width, height, x, y, areaWidth, areaHeight) {
    const pixels = new Uint8ClampedArray(HEAPU8.buffer, pointer, width * height * 4);
    context.putImageData(new ImageData(pixels, width, height), 0, 0, x, y, areaWidth, areaHeight);
    show(x, y, areaWidth, areaHeight);
    if (status.firstFrameMs === null) status.firstFrameMs = performance.now();
  }

  // The part of the picture that the canvas does not show yet, or null. It is copied once
  // the model's run gives the browser its turn: one copy for all the areas drawn until then
  // costs the browser far less than a copy for each.
  let stale = null;

  // An area of the picture (x, y, width, height) is to go into the canvas.
  function show(x, y, width, height) {
    if (!stale) {
      stale = { x0: x, y0: y, x1: x + width, y1: y + height };
      queueMicrotask(showStale);
      return;
    }
    stale = { x0: Math.min(stale.x0, x), y0: Math.min(stale.y0, y),
              x1: Math.max(stale.x1, x + width), y1: Math.max(stale.y1, y + height) };
  }

  // Every dot of the stale part into sharp, repeated over the same whole number of its pixels
  // across and down, and from there into the view: only the view's pixels those dots reach,
  // and one more around them, which are what a draw of the whole picture would give there.
  function showStale() {
    const { x0, y0, x1, y1 } = stale;
    stale = null;
    const { across, down } = placed;
    sharpContext.imageSmoothingEnabled = false;
    sharpContext.drawImage(picture, x0, y0, x1 - x0, y1 - y0, x0 * across, y0 * down, (x1 - x0) * across, (y1 - y0) * down);
    const scaleX = placed.width / kScreenWidth, scaleY = placed.height / kScreenHeight;
    const left = Math.floor(placed.x + x0 * scaleX) - 1, top = Math.floor(placed.y + y0 * scaleY) - 1;
    const right = Math.ceil(placed.x + x1 * scaleX) + 1, bottom = Math.ceil(placed.y + y1 * scaleY) + 1;
    view.save();
    view.beginPath();
    view.rect(left, top, right - left, bottom - top);
    view.clip();
    view.imageSmoothingEnabled = !placed.whole;
    view.drawImage(sharp, placed.x, placed.y, placed.width, placed.height);
    view.restore();
  }

  function deliver(key, shift, ctrl, alt) {
    if (!frontend) return false;
    // A direct call: ccall would take the sleeping run's state for an asynchronous call of its own.
    const size = lengthBytesUTF8(key) + 1;
    const text = Module._malloc(size);
    stringToUTF8(key, text, size);
    const taken = Module._molvane_key(frontend, text, shift, ctrl, alt) !== 0;
    Module._free(text);
    hurryButton.setAttribute('aria-pressed', String(Module._molvane_hurrying(frontend) !== 0));
    if (taken && wakeEarly) wakeEarly();
    return taken;
  }

  // Plays the card's sound; false when the page has no way to (the magazine then plays on
  // silently, and the line under the picture says why).
  function soundOpen(sink, rate, channels) {
    soundClose();
    let context = null;
    try {
      if (window.AudioContext && window.AudioWorkletNode) context = new AudioContext({ sampleRate: rate, latencyHint: 'interactive' });
    } catch (error) {
      tell(`Playing without sound: the browser cannot play ${rate} Hz (${error.message}).`);
      return false;
    }
    // Over plain http from another host the browser has AudioWorkletNode but gives the
    // context no worklet.
    if (!context?.audioWorklet) {
      if (context) context.close();
      tell(window.isSecureContext ? 'Playing without sound: this browser has no AudioWorklet.'
                                  : 'Playing without sound: browsers give a page sound only over https or from localhost.');
      return false;
    }
    const current = { context, node: null, sink, channels };
    sound = current;
    // About 40 ms queued in the worklet, on top of the card's lead.
    const target = Math.max(512, Math.round(rate * 0.04 / 128) * 128);
    context.audioWorklet.addModule(files.worklet).then(() => {
      if (sound !== current) return;
      current.node = new AudioWorkletNode(context, 'molvane-sound', {
        numberOfInputs: 0, outputChannelCount: [2], processorOptions: { channels, target } });
      current.node.port.onmessage = (event) => {
        if (sound === current) pull(current, event.data);
      };
      current.node.connect(context.destination);
      if (document.hidden) context.suspend();
    }).catch((error) => {
      if (sound === current) tell(`Playing without sound: the sound worklet did not start (${error.message}).`);
    });
    return true;
  }

  function pull(current, { want, peak }) {
    status.audio.peak = Math.max(status.audio.peak, peak);
    const frames = Module._molvane_sound_pull(current.sink, want);
    const at = Module._molvane_sound_samples(current.sink) >> 2;
    const samples = HEAPF32.slice(at, at + frames * current.channels);
    status.audio.frames += frames;
    current.node.port.postMessage({ samples, asked: want }, [samples.buffer]);
  }

  function soundClose() {
    if (!sound) return;
    if (sound.node) sound.node.disconnect();
    sound.context.close();
    sound = null;
  }

  function keepFile(name) {
    const bytes = FS.readFile(name);
    store(name, btoa(String.fromCharCode(...bytes)));
  }

  // The kept SOUND.CFG into the module's files. A kept value that is no SOUND.CFG (not
  // base64, not its 8 bytes) is forgotten, as if there were none: the setup asks.
  function restoreSoundConfig() {
    const kept = stored(kSoundConfig);
    if (kept === null) return;
    let bytes = null;
    try {
      bytes = Uint8Array.from(atob(kept), (c) => c.charCodeAt(0));
    } catch {
      // not base64: as none
    }
    if (bytes?.length === kSoundConfigBytes) FS.writeFile(kSoundConfig, bytes);
    else store(kSoundConfig, null);
  }

  // The magazine's last screen stays in view, and the bar beside it offers to read it again
  // or to set the sound up again. A last screen of one line is the magazine's own message
  // (a sound card that did not start, a module that did not load): the bar repeats it, and
  // the sound setup is what it offers first.
  function ended(code) {
    frontend = 0;
    status.exitCode = code;
    const how = code === 0 ? '' : ` with code ${code}${lastError ? ` (${lastError})` : ''}`;
    const lines = words.split('\n').slice(1);
    const message = lines.length === 1 ? `: "${lines[0]}"` : '.';
    document.getElementById('ended-text').textContent = `The magazine has ended${how}${message}`;
    endedBar.hidden = false;
    document.getElementById(lines.length === 1 ? 'ended-setup' : 'again').focus();
  }

  function start() {
    if (started) return;
    if (!ready) {
      startWanted = true;
      return;
    }
    started = true;
    restoreSoundConfig();
    cover.hidden = true;
    Module.ccall('molvane_run', 'number', [], [], { async: true }).then(ended, (error) => fail(error.message ?? error));
  }

  // The view's size in `space` (device pixels) for a picture `height` dots high: the largest
  // whole multiple when it fills most of the space, else the largest size that fits.
  function viewSize(space, height) {
    const fits = Math.min(space.width / kScreenWidth, space.height / height);
    const whole = Math.floor(fits);
    if (whole >= 1 && whole * whole >= kWholeShare * fits * fits) return { width: kScreenWidth * whole, height: height * whole };
    if (space.width * height <= space.height * kScreenWidth)
      return { width: space.width, height: Math.floor(space.width * height / kScreenWidth) };
    return { width: Math.floor(space.height * kScreenWidth / height), height: space.height };
  }

  // The canvas covers the space, its pixels exactly the device pixels of its box, so that
  // the browser shows them as they are. The picture lies centred on it, black around: a
  // whole multiple of the dots, drawn as it is; or the largest size that fits, scaled down
  // smoothly from sharp, so that every dot keeps an even share and only the pixels where two
  // dots meet blend (as in the window).
  let space = null;  // { width, height } of the canvas's box in device pixels, once known
  let fitted = '';   // the space and shape the canvas was last laid out for
  function fit() {
    if (!space || space.width <= 0 || space.height <= 0) return;
    const height = fourByThree ? kFourByThreeHeight : kScreenHeight;
    const layout = `${space.width}x${space.height}/${height}`;
    if (layout === fitted) return;
    fitted = layout;
    const shown = viewSize(space, height);
    const across = Math.max(1, Math.ceil(shown.width / kScreenWidth));
    const down = Math.max(1, Math.ceil(shown.height / kScreenHeight));
    placed = {
      x: Math.floor((space.width - shown.width) / 2), y: Math.floor((space.height - shown.height) / 2),
      width: shown.width, height: shown.height, across, down,
      whole: shown.width === kScreenWidth * across && shown.height === kScreenHeight * down,
    };
    canvas.width = space.width;
    canvas.height = space.height;
    view.fillStyle = '#000';
    view.fillRect(0, 0, space.width, space.height);
    sharp.width = kScreenWidth * across;
    sharp.height = kScreenHeight * down;
    show(0, 0, kScreenWidth, kScreenHeight);
  }

  // The canvas takes the space's whole CSS pixels, from its top left corner: a box of whole
  // CSS pixels at a whole ratio covers whole device pixels, which a size in the browser's
  // 1/64 px units need not (216.67 px upright on a phone at 3 device pixels a CSS pixel).
  function fillSpace(box) {
    canvas.style.width = `${Math.floor(box.width)}px`;
    canvas.style.height = `${Math.floor(box.height)}px`;
  }

  // The browser says how many device pixels the canvas's box covers. Where it cannot, or
  // says a number that is not its CSS size times the ratio (chromium does so for a ratio it
  // emulates), the box is taken at that product, rounded.
  function measured(entry) {
    const ratio = window.devicePixelRatio || 1;
    const estimate = { width: Math.round(entry.contentRect.width * ratio), height: Math.round(entry.contentRect.height * ratio) };
    const exact = entry.devicePixelContentBoxSize?.[0];
    if (exact && Math.abs(exact.inlineSize - estimate.width) <= 1 && Math.abs(exact.blockSize - estimate.height) <= 1)
      return { width: exact.inlineSize, height: exact.blockSize };
    return estimate;
  }
  const sizes = new ResizeObserver((entries) => {
    for (const entry of entries) {
      if (entry.target === screen) {
        fillSpace(entry.contentRect);
      } else {
        space = measured(entry);
        fit();
      }
    }
  });
  // Observed anew when the ratio changes (the page zoomed, or moved to another screen), which
  // not every browser reports as a new size, and measured at once so.
  function watchSize() {
    sizes.disconnect();
    sizes.observe(screen);
    try {
      sizes.observe(canvas, { box: 'device-pixel-content-box' });
    } catch {
      sizes.observe(canvas);
    }
    window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`).addEventListener('change', watchSize, { once: true });
  }
  watchSize();

  // Upright on a phone, once: turned, the picture is larger.
  const upright = window.matchMedia('(orientation: portrait)');
  let turnSaid = false;
  function sayTurn() {
    if (turnSaid || !document.body.classList.contains('touch') || !upright.matches) return;
    turnSaid = true;
    tell('Turn the phone for a larger picture.');
  }
  upright.addEventListener('change', () => {
    if (!upright.matches && note.textContent.startsWith('Turn the phone')) note.hidden = true;
  });

  fourByThreeButton.addEventListener('click', () => {
    fourByThree = !fourByThree;
    fourByThreeButton.setAttribute('aria-pressed', String(fourByThree));
    document.body.classList.toggle('four-by-three', fourByThree);
    fit();
  });
  // Some browsers have no full screen for a page's element; others may refuse it. The whole
  // stage goes full screen, so that the keys beside the picture stay at hand.
  const fullscreenButton = document.getElementById('fullscreen');
  fullscreenButton.hidden = !stage.requestFullscreen;
  fullscreenButton.addEventListener('click', () => {
    stage.requestFullscreen().catch((error) => tell(`Full screen was refused: ${error.message}`));
  });
  hurryButton.addEventListener('click', () => deliver('Tab', 0, 0, 0));
  // A browser that keeps nothing has no setup to forget: the setup asks at every start.
  const setUpAgain = () => {
    if (store(kSoundConfig, null)) location.reload();
    else tell('Nothing to forget: the browser keeps nothing for this page, so the sound setup asks at every start.');
  };
  document.getElementById('setup').addEventListener('click', setUpAgain);
  document.getElementById('ended-setup').addEventListener('click', setUpAgain);
  document.getElementById('again').addEventListener('click', () => location.reload());
  cover.addEventListener('click', start);
  window.addEventListener('keydown', (event) => {
    if (!started) {
      if (['Shift', 'Control', 'Alt', 'Meta'].includes(event.key)) return;
      event.preventDefault();
      start();
      return;
    }
    if (event.repeat && event.key === 'Tab') event.preventDefault();  // a held Tab hurries once
    else if (deliver(event.key, event.shiftKey, event.ctrlKey, event.altKey)) event.preventDefault();
  });
  if (window.matchMedia('(pointer: coarse)').matches) document.body.classList.add('touch');
  for (const button of document.querySelectorAll('#touch button')) {
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      if (!started) start();
      else deliver(button.dataset.key, 0, button.dataset.ctrl ? 1 : 0, 0);
    });
  }
  // A swipe up or down is Down or Up, one for every text row's height the finger moves, as
  // the wheel is: one for every notch (about 100 px, 3 lines or a page of a step).
  let swipe = null;  // { id, y } of the finger that swipes
  function move(steps) {
    for (; steps > 0; --steps) deliver('ArrowDown', 0, 0, 0);
    for (; steps < 0; ++steps) deliver('ArrowUp', 0, 0, 0);
  }
  const rowHeight = () => placed.height / (window.devicePixelRatio || 1) / (fourByThree ? 30 : 25);
  screen.addEventListener('pointerdown', (event) => {
    if (event.pointerType !== 'mouse' && started) swipe = { id: event.pointerId, y: event.clientY };
  });
  screen.addEventListener('pointermove', (event) => {
    if (!swipe || event.pointerId !== swipe.id) return;
    const steps = Math.trunc((swipe.y - event.clientY) / rowHeight());
    if (steps === 0) return;
    swipe.y -= steps * rowHeight();
    move(steps);
  });
  for (const end of ['pointerup', 'pointercancel']) screen.addEventListener(end, () => { swipe = null; });
  const kWheelNotch = [100, 3, 1];  // the deltaY of one notch in pixels, lines and pages
  let wheel = 0;
  screen.addEventListener('wheel', (event) => {
    if (!started) return;
    event.preventDefault();
    wheel += event.deltaY / kWheelNotch[event.deltaMode];
    const steps = Math.trunc(wheel);
    wheel -= steps;
    move(steps);
  }, { passive: false });

  // The screen's words for a screen reader, at most a few times a second: the chosen entry of
  // a menu first, then every line of the page.
  let readingDue = false;
  function read(text) {
    words = text;
    if (readingDue) return;
    readingDue = true;
    setTimeout(() => {
      readingDue = false;
      const [chosen, ...lines] = words.split('\n');
      reading.replaceChildren(...(chosen ? [`Chosen: ${chosen}`] : []).concat(lines).map((line) => {
        const paragraph = document.createElement('p');
        paragraph.textContent = line;
        return paragraph;
      }));
    }, 250);
  }

  sayTurn();

  window.Module = {
    locateFile: (name) => ({ 'molvane2.wasm': files.wasm, 'molvane2.data': files.data })[name] ?? name,
    printErr: (text) => {
      lastError = text;
      console.warn(text);
    },
    onAbort: (what) => fail(`the magazine's module stopped (${what})`),
    page: {
      attach: (pointer) => { frontend = pointer; },
      wait, draw, soundOpen, soundClose, keepFile, read,
      shot: (name) => { shots[name] = context.getImageData(0, 0, kScreenWidth, kScreenHeight); },
      text: (name, text) => { texts[name] = text; },
    },
    onRuntimeInitialized: () => {
      document.title = Module.ccall('molvane_title', 'string', [], []);
      document.getElementById('title').textContent = document.title;
      ready = true;
      status.readyMs = performance.now();
      if (startWanted) start();
    },
  };

  window.molvane = {
    status,
    // Runs a key script on the virtual clock (as molvane2 --headless does) instead of the
    // reader's run, from the issue's files alone; returns the exit code, and each shot's
    // pixels (RGBA, base64) and text by name.
    runScript(script) {
      if (!ready || started) throw new Error('runScript needs a page that is loaded and has not started');
      started = true;
      cover.hidden = true;
      const code = Module.ccall('molvane_run_script', 'number', ['string'], [script]);
      const pictures = {};
      for (const [name, image] of Object.entries(shots)) {
        let binary = '';
        for (let i = 0; i < image.data.length; i += 0x8000)
          binary += String.fromCharCode(...image.data.subarray(i, i + 0x8000));
        pictures[name] = { width: image.width, height: image.height, rgba: btoa(binary) };
      }
      return { code, shots: pictures, texts };
    },
    // What the reader's run shows now, as text, and its model time in ms; null when it is not running.
    screenText: () => (frontend ? UTF8ToString(Module._molvane_screen_text(frontend)) : null),
    modelTimeMs: () => (frontend ? Module._molvane_model_time_ms(frontend) : null),
    // Whether the reader's run has taken every key and waits for another (a key typed while
    // a screen draws itself may be thrown away); null when it is not running.
    awaitsKey: () => (frontend ? Module._molvane_awaits_key(frontend) !== 0 : null),
    // Where the picture lies on the canvas, in its pixels.
    placed: () => ({ ...placed }),
  };
})();
