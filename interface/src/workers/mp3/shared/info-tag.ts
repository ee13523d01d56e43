// The Xing/Info tag that LAME writes into an MP3's first frame, and its LAME extension with the
// encoder delay and end padding. Decoders (libavformat, GStreamer's mpegaudioparse, the web
// engines) drop the delay plus their own 529 samples at the start and the padding less 529
// samples at the end, so the decoded sound is as long as the encoder's input.
import { audioStart, readFrameHeader } from "./frames";

/** Samples that every Layer III decoder adds in front of the sound by itself. */
export const MP3_DECODER_DELAY = 529;

export const XING_FLAGS = { frames: 1, bytes: 2, toc: 4, quality: 8 } as const;

/** Offsets from the tag's start ("Info"): flags, frame count, byte count, seek table, quality, LAME extension. */
export const INFO_LAYOUT = {
  flags: 4,
  frames: 8,
  bytes: 12,
  toc: 16,
  tocLength: 100,
  quality: 116,
  extension: 120,
} as const;

/** Offsets inside the 36-byte LAME extension. */
export const LAME_EXTENSION = {
  length: 36,
  version: 0,
  method: 9,
  bitrate: 20,
  delayPadding: 21,
  musicLength: 28,
  musicCrc: 32,
  tagCrc: 34,
} as const;

/** Encoders whose extension carries LAME's delay and padding fields: LAME itself and FFmpeg's. */
const GAPLESS_ENCODERS = ["LAME", "Lavf", "Lavc"];

export interface Mp3Gapless {
  sampleRate: number;
  /** Samples the encoder put before the sound (the decoder's own delay not included). */
  delay: number;
  /** Samples the encoder put after the sound. */
  padding: number;
  /** Audio frames after the Info frame, when the tag counts them. */
  frames?: number;
  samplesPerFrame: number;
}

const ascii = (bytes: Uint8Array, at: number, length: number) =>
  String.fromCharCode(...bytes.subarray(at, at + length));

/** The gapless fields of an MP3 file's first frame, or null when it has no Info/Xing tag with a LAME extension. */
export function readMp3Gapless(file: Uint8Array): Mp3Gapless | null {
  const start = audioStart(file);
  const header = readFrameHeader(file, start);
  if (!header) return null;
  const tag = start + header.tagOffset;
  const word = ascii(file, tag, 4);
  if (word !== "Info" && word !== "Xing") return null;
  const view = new DataView(file.buffer, file.byteOffset, file.byteLength);
  if (tag + INFO_LAYOUT.frames > file.length) return null;
  const flags = view.getUint32(tag + INFO_LAYOUT.flags);
  let at = tag + INFO_LAYOUT.frames;
  let frames: number | undefined;
  if (flags & XING_FLAGS.frames) {
    if (at + 4 > file.length) return null;
    frames = view.getUint32(at);
    at += 4;
  }
  if (flags & XING_FLAGS.bytes) at += 4;
  if (flags & XING_FLAGS.toc) at += INFO_LAYOUT.tocLength;
  if (flags & XING_FLAGS.quality) at += 4;
  if (at + LAME_EXTENSION.length > start + header.length || at + LAME_EXTENSION.length > file.length) return null;
  if (!GAPLESS_ENCODERS.includes(ascii(file, at, 4))) return null;
  const field = at + LAME_EXTENSION.delayPadding;
  const delay = (file[field]! << 4) | (file[field + 1]! >> 4);
  const padding = ((file[field + 1]! & 0x0f) << 8) | file[field + 2]!;
  return { sampleRate: header.sampleRate, delay, padding, frames, samplesPerFrame: header.samplesPerFrame };
}
