// Messages between the page and the MP3 worker. The channel buffers and the MP3 bytes are
// transferred, not copied.

/** Constant bitrates the encoder is asked for, in kb/s. */
export const MP3_BITRATES = [32, 40, 48, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320] as const;
export type Mp3Bitrate = (typeof MP3_BITRATES)[number];

export interface Mp3EncodeRequest {
  /** Sample rate of the samples and of the MP3, in Hz. */
  rate: number;
  /** Constant bitrate in kb/s. */
  bitrate: Mp3Bitrate;
  /** 32-bit float samples of each channel (one or two), all of the same length. */
  channels: ArrayBuffer[];
}

/** What the page may post before the request: LAME already compiled, for the worker to instantiate. */
export interface Mp3EncoderModule {
  module: WebAssembly.Module;
}

/** Any number of `progress` messages, then exactly one `bytes` or `error`. */
export type Mp3WorkerMessage = { progress: number } | { bytes: ArrayBuffer } | { error: string };

export const MP3_WORKER = {
  /** 16 MP3 frames of 1,152 samples per channel: the encoder's input block and progress step. */
  blockSamples: 1_152 * 16,
  /** How long the page waits for the worker's answer. */
  timeoutMs: 90_000,
} as const;
