// WebKitGTK 2.50's Opus AudioDecoder (GStreamer's opusdec behind WebCodecs) hands out the
// stream's pre-skip, the encoder lookahead that the identification header in the decoder's
// description names, as sound. Chromium drops it, and the media toolkit (mediabunny 1.66) counts
// on that: its measurement of the Opus encoder's priming found the lookahead a second time, so
// Ogg and WebM outputs declared 624 samples of pre-skip for the encoder's 312 and lost their first
// 6.5 ms. So the decoder drops the pre-skip from its first output after each configure, reset
// and flush, keeping that output's time as Chromium does.

import { opusPreSkip } from "../opus-head.ts";

const MARK = Symbol.for("vantrel.opusPreSkip");
/** Opus counts its pre-skip at 48 kHz, whatever rate it decodes to. */
const OPUS_CLOCK = 48_000;

/** Planar float copy of `data` without its first `skip` frames, at the same time. */
function withoutHead(data: AudioData, skip: number): AudioData {
  const { numberOfChannels: channels, numberOfFrames: frames, sampleRate, timestamp } = data;
  const kept = frames - skip;
  const samples = new Float32Array(kept * channels);
  const plane = new Float32Array(frames);
  for (let c = 0; c < channels; c++) {
    data.copyTo(plane, { planeIndex: c, format: "f32-planar" });
    samples.set(plane.subarray(skip), c * kept);
  }
  return new AudioData({
    format: "f32-planar",
    sampleRate,
    numberOfFrames: kept,
    numberOfChannels: channels,
    timestamp,
    data: samples as BufferSource,
  });
}

function preSkippingDecoderClass(Base: typeof AudioDecoder): typeof AudioDecoder {
  return class PreSkippingAudioDecoder extends Base {
    #deliver: AudioDataOutputCallback;
    /** The configuration's pre-skip at 48 kHz, and how much of it is still to be dropped. */
    #preSkip = 0;
    #left = 0;

    constructor(init: AudioDecoderInit) {
      let self: PreSkippingAudioDecoder | undefined;
      super({ ...init, output: (data) => self!.#drop(data) });
      self = this;
      this.#deliver = init.output;
    }

    override configure(config: AudioDecoderConfig): void {
      super.configure(config);
      this.#preSkip = config.codec === "opus" ? opusPreSkip(config.description) : 0;
      this.#left = this.#preSkip;
    }

    override reset(): void {
      super.reset();
      this.#left = this.#preSkip;
    }

    override async flush(): Promise<void> {
      await super.flush();
      this.#left = this.#preSkip;
    }

    #drop(data: AudioData): void {
      if (this.#left <= 0) return this.#deliver(data);
      const skip = Math.round((this.#left * data.sampleRate) / OPUS_CLOCK);
      if (skip >= data.numberOfFrames) {
        this.#left -= Math.round((data.numberOfFrames * OPUS_CLOCK) / data.sampleRate);
        data.close();
        return;
      }
      this.#left = 0;
      if (skip === 0) return this.#deliver(data);
      const kept = withoutHead(data, skip);
      data.close();
      this.#deliver(kept);
    }
  };
}

/** Puts the pre-skipping decoder in the place of the engine's AudioDecoder once. */
export function installOpusPreSkip(target: { AudioDecoder?: typeof AudioDecoder } = globalThis): boolean {
  const Base = target.AudioDecoder as (typeof AudioDecoder & { [MARK]?: true }) | undefined;
  if (!Base) return false;
  if (Base[MARK]) return true;
  const PreSkipping = preSkippingDecoderClass(Base);
  Object.defineProperty(PreSkipping, MARK, { value: true });
  target.AudioDecoder = PreSkipping;
  return true;
}
