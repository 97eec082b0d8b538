// The page around the magazine's WebAssembly module (molvane2.js): the canvas, keys, sound
// through an AudioWorklet, waits that yield to the browser, SOUND.CFG in local storage, and
// window.molvane for tests (a key script on the virtual clock, the page's figures).
'use strict';

(() => {
  const kScreenWidth = 720, kScreenHeight = 400, kFourByThreeHeight = 540;
  const kStorePrefix = 'molvane2/';
  const kSoundConfig = 'SOUND.CFG';

  const screen = document.getElementById('screen');
  const canvas = document.getElementById('canvas');
  const context = canvas.getContext('2d');
  const cover = document.getElementById('start');
  const fourByThreeButton = document.getElementById('four-by-three');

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
    if (status.firstFrameMs === null) status.firstFrameMs = performance.now();
  }

  function deliver(key, shift, ctrl, alt) {
    if (!frontend) return false;
    // A direct call: ccall would take the sleeping run's state for an asynchronous call of its own.
    const size = lengthBytesUTF8(key) + 1;
    const text = Module._malloc(size);
    stringToUTF8(key, text, size);
    const taken = Module._molvane_key(frontend, text, shift, ctrl, alt) !== 0;
    Module._free(text);
    if (taken && wakeEarly) wakeEarly();
    return taken;
  }

  function soundOpen(sink, rate, channels) {
    soundClose();
    if (!window.AudioWorkletNode) {
      console.warn('Molvane #2 plays without sound here: browsers give AudioWorklet only to https and localhost pages');
      return false;
    }
    const context = new AudioContext({ sampleRate: rate, latencyHint: 'interactive' });
    const current = { context, node: null, sink, channels };
    sound = current;
    // About 40 ms queued in the worklet, on top of the card's lead.
    const target = Math.max(512, Math.round(rate * 0.04 / 128) * 128);
    context.audioWorklet.addModule('sound_worklet.js').then(() => {
      if (sound !== current) return;
      current.node = new AudioWorkletNode(context, 'molvane-sound', {
        numberOfInputs: 0, outputChannelCount: [2], processorOptions: { channels, target } });
      current.node.port.onmessage = (event) => {
        if (sound === current) pull(current, event.data);
      };
      current.node.connect(context.destination);
      if (document.hidden) context.suspend();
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
    localStorage.setItem(kStorePrefix + name, btoa(String.fromCharCode(...bytes)));
  }

  function restoreFile(name) {
    const kept = localStorage.getItem(kStorePrefix + name);
    if (kept !== null) FS.writeFile(name, Uint8Array.from(atob(kept), (c) => c.charCodeAt(0)));
  }

  function ended(code) {
    frontend = 0;
    status.exitCode = code;
    cover.textContent = 'The magazine has ended. Click to read it again.';
    cover.hidden = false;
    cover.onclick = () => location.reload();
  }

  function start() {
    if (started) return;
    if (!ready) {
      startWanted = true;
      return;
    }
    started = true;
    cover.hidden = true;
    restoreFile(kSoundConfig);
    Module.ccall('molvane_run', 'number', [], [], { async: true }).then(ended);
  }

  // The picture at the largest whole multiple that fits (smaller than 1:1 only when it must).
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const box = screen.getBoundingClientRect();
    const height = fourByThree ? kFourByThreeHeight : kScreenHeight;
    const fits = Math.min(box.width * ratio / kScreenWidth, box.height * ratio / height);
    const scale = fits >= 1 ? Math.floor(fits) : fits;
    canvas.style.width = `${kScreenWidth * scale / ratio}px`;
    canvas.style.height = `${height * scale / ratio}px`;
  }

  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  fourByThreeButton.addEventListener('click', () => {
    fourByThree = !fourByThree;
    fourByThreeButton.setAttribute('aria-pressed', String(fourByThree));
    fit();
  });
  document.getElementById('fullscreen').addEventListener('click', () => screen.requestFullscreen());
  document.getElementById('setup').addEventListener('click', () => {
    localStorage.removeItem(kStorePrefix + kSoundConfig);
    location.reload();
  });
  cover.addEventListener('click', start);
  window.addEventListener('keydown', (event) => {
    if (!started) {
      if (['Shift', 'Control', 'Alt', 'Meta'].includes(event.key)) return;
      event.preventDefault();
      start();
      return;
    }
    if (deliver(event.key, event.shiftKey, event.ctrlKey, event.altKey)) event.preventDefault();
  });
  if (window.matchMedia('(pointer: coarse)').matches) document.body.classList.add('touch');
  for (const button of document.querySelectorAll('#touch button')) {
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      if (!started) start();
      else deliver(button.dataset.key, 0, button.dataset.ctrl ? 1 : 0, 0);
    });
  }
  fit();

  window.Module = {
    page: {
      attach: (pointer) => { frontend = pointer; },
      wait, draw, soundOpen, soundClose, keepFile,
      shot: (name) => { shots[name] = context.getImageData(0, 0, kScreenWidth, kScreenHeight); },
      text: (name, text) => { texts[name] = text; },
    },
    onRuntimeInitialized: () => {
      ready = true;
      status.readyMs = performance.now();
      if (startWanted) start();
    },
  };

  window.molvane = {
    status,
    // Runs a key script on the virtual clock (as molvane2 --headless does) instead of the
    // reader's run, from the files alone; returns the exit code, and each shot's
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
  };
})();
