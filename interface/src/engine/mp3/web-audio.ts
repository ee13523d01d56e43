// The web engine's side of MP3 output: decoding a whole file and rendering a selection of it.
import { playPcmWave, playsUnchanged, readPcmWave, type PcmWave } from "./pcm-wave.ts";

/** What the road reads of decoded audio. */
export interface DecodedAudio {
  numberOfChannels: number;
  sampleRate: number;
  duration: number;
  length: number;
}

export interface RenderedAudio {
  getChannelData(channel: number): Float32Array;
}

export interface RenderRequest {
  channels: number;
  frames: number;
  rate: number;
  /** Where the selection starts in the decoded audio, and its length, in seconds. */
  start: number;
  length: number;
}

export interface Mp3Audio<Decoded extends DecodedAudio = DecodedAudio> {
  /** Decodes a whole file at the given rate; the audio context is closed again on every path. */
  decode(file: Blob, rate: number): Promise<Decoded>;
  /** Plays the selection from time 0 into `frames` frames of `channels` channels at `rate`. */
  render(source: Decoded, request: RenderRequest): Promise<RenderedAudio>;
}

/** The engine's own decode and offline render, which every source can take. */
export const engineAudio: Mp3Audio<AudioBuffer> = {
  async decode(file, rate) {
    return decodeBytes(await file.arrayBuffer(), rate);
  },
  async render(source, { channels, frames, rate, start, length }) {
    // The engine resamples, and mixes the source's channels up or down, by its own rules.
    const context = new OfflineAudioContext(channels, frames, rate);
    const player = context.createBufferSource();
    player.buffer = source;
    player.connect(context.destination);
    player.start(0, start, length);
    return context.startRendering();
  },
};

async function decodeBytes(bytes: ArrayBuffer, rate: number): Promise<AudioBuffer> {
  const context = new AudioContext({ sampleRate: rate });
  try {
    return await context.decodeAudioData(bytes);
  } finally {
    await context.close().catch(() => {});
  }
}

/**
 * The engine's decode and render, with 16-bit PCM WAVE sources at the decode rate read directly
 * where the render would only copy their samples (same bytes, without the engine's work); a
 * render that resamples or mixes decodes such a wave with the engine first.
 */
export const webAudio: Mp3Audio<AudioBuffer | PcmWave> = {
  async decode(file, rate) {
    const bytes = await file.arrayBuffer();
    const wave = readPcmWave(bytes);
    return wave && wave.sampleRate === rate ? wave : decodeBytes(bytes, rate);
  },
  async render(source, request) {
    if (source instanceof AudioBuffer) return engineAudio.render(source, request);
    if (playsUnchanged(source, request)) return playPcmWave(source, request);
    return engineAudio.render(await decodeBytes(source.bytes, source.sampleRate), request);
  },
};
