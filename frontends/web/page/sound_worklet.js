// Plays the sound card's frames: a queue filled by the page, topped up by asking for what
// it lacks below its target once that is half of it; silence when the queue runs dry. Each request also reports the
// loudest sample received since the last one.
class MolvaneSound extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.channels = options.processorOptions.channels;
    this.target = options.processorOptions.target;
    this.queue = [];
    this.offset = 0;
    this.queued = 0;  // frames in the queue
    this.asked = 0;   // frames asked for and not yet answered
    this.peak = 0;
    this.port.onmessage = (event) => {
      const { samples, asked } = event.data;
      this.asked -= asked;
      if (samples.length === 0) return;
      for (const s of samples) this.peak = Math.max(this.peak, Math.abs(s));
      this.queue.push(samples);
      this.queued += samples.length / this.channels;
    };
  }

  process(inputs, outputs) {
    const [left, right] = outputs[0];
    for (let i = 0; i < left.length; ++i) {
      let l = 0, r = 0;
      if (this.queue.length > 0) {
        const block = this.queue[0];
        l = block[this.offset];
        r = this.channels === 2 ? block[this.offset + 1] : l;
        this.offset += this.channels;
        if (this.offset >= block.length) {
          this.queue.shift();
          this.offset = 0;
        }
        --this.queued;
      }
      left[i] = l;
      if (right) right[i] = r;
    }
    // Asks again once half the target has played, for all that is missing.
    const want = this.target - this.queued - this.asked;
    if (want >= this.target / 2) {
      this.asked += want;
      this.port.postMessage({ want, peak: this.peak });
      this.peak = 0;
    }
    return true;
  }
}

registerProcessor('molvane-sound', MolvaneSound);
