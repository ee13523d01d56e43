// The LAME module of wasm-media-encoders 0.7 is built with its Info frame turned off and offers
// no way to read it back, so its MP3s start straight with sound: players then count the
// encoder's delay and end padding as part of the recording (0.3 s at 11,025 Hz plays as
// 0.418 s). The worker puts an Info frame of its own in front, laid out as LAME writes it, from
// the frames of the stream and the number of samples that went in.
import { bitrateTable, crc16, frameLength, readFrameHeader, type Mp3FrameHeader } from "../shared/frames";
import { INFO_LAYOUT, LAME_EXTENSION, XING_FLAGS } from "../shared/info-tag";

/** Samples LAME 3.100 puts before the sound at its default settings (its own Info frames say 576 at every rate). */
export const LAME_ENCODER_DELAY = 576;
/** What the extension names as its encoder: the module is LAME 3.100. */
const ENCODER_NAME = "LAME3.100";
/** Revision 0, bitrate method 1: constant bitrate. */
const CBR_METHOD = 0x01;
const INFO_TAG_LENGTH = INFO_LAYOUT.extension + LAME_EXTENSION.length;

interface StreamFrames {
  first: Mp3FrameHeader;
  /** Where each frame starts. */
  offsets: number[];
  /** Bytes of all whole frames. */
  length: number;
}

function framesOf(stream: Uint8Array): StreamFrames | null {
  const first = readFrameHeader(stream, 0);
  if (!first) return null;
  const offsets: number[] = [];
  let at = 0;
  for (let header: Mp3FrameHeader | null = first; header && at + header.length <= stream.length;) {
    offsets.push(at);
    at += header.length;
    header = readFrameHeader(stream, at);
  }
  return { first, offsets, length: at };
}

/** The lowest bitrate, from the stream's own upwards, whose frame holds the whole tag. */
function infoBitrateIndex(first: Mp3FrameHeader): number {
  const table = bitrateTable(first.version);
  for (let index = table.indexOf(first.bitrate); index < table.length; index++) {
    if (frameLength(first.version, table[index]!, first.sampleRate) >= first.tagOffset + INFO_TAG_LENGTH) return index;
  }
  return table.length - 1;
}

/** 100 seek points: the byte position of each percent of the sound, in 256ths of the whole stream. */
function seekTable(frames: StreamFrames, infoLength: number, total: number): Uint8Array {
  const toc = new Uint8Array(INFO_LAYOUT.tocLength);
  const count = frames.offsets.length;
  for (let i = 0; i < toc.length; i++) {
    const position = infoLength + (frames.offsets[Math.floor((i * count) / 100)] ?? frames.length);
    toc[i] = Math.min(255, Math.floor((position * 256) / total));
  }
  return toc;
}

/**
 * The stream with an Info frame in front that states its frames, bytes, seek points and LAME's
 * delay and padding for `samples` samples per channel of input. A stream that does not start
 * with a frame is returned as it is.
 */
export function withInfoFrame(stream: Uint8Array, samples: number): Uint8Array {
  const frames = framesOf(stream);
  if (!frames) return stream;
  const { first, offsets } = frames;
  const bitrateIndex = infoBitrateIndex(first);
  const infoLength = frameLength(first.version, bitrateTable(first.version)[bitrateIndex]!, first.sampleRate);
  const total = infoLength + frames.length;
  const out = new Uint8Array(infoLength + stream.length);
  const view = new DataView(out.buffer);

  // The first frame's header without its CRC and padding bits, at the chosen bitrate.
  out[0] = 0xff;
  out[1] = stream[1]! | 0x01;
  out[2] = (bitrateIndex << 4) | (stream[2]! & 0x0c);
  out[3] = stream[3]!;

  const tag = first.tagOffset;
  out.set([0x49, 0x6e, 0x66, 0x6f], tag); // "Info": a constant-bitrate stream
  view.setUint32(tag + INFO_LAYOUT.flags, XING_FLAGS.frames | XING_FLAGS.bytes | XING_FLAGS.toc | XING_FLAGS.quality);
  view.setUint32(tag + INFO_LAYOUT.frames, offsets.length);
  view.setUint32(tag + INFO_LAYOUT.bytes, total);
  out.set(seekTable(frames, infoLength, total), tag + INFO_LAYOUT.toc);

  const lame = tag + INFO_LAYOUT.extension;
  for (let i = 0; i < ENCODER_NAME.length; i++) out[lame + LAME_EXTENSION.version + i] = ENCODER_NAME.charCodeAt(i);
  out[lame + LAME_EXTENSION.method] = CBR_METHOD;
  out[lame + LAME_EXTENSION.bitrate] = Math.min(255, first.bitrate);
  const padding = Math.max(0, Math.min(0xfff, offsets.length * first.samplesPerFrame - LAME_ENCODER_DELAY - samples));
  const field = lame + LAME_EXTENSION.delayPadding;
  out[field] = LAME_ENCODER_DELAY >> 4;
  out[field + 1] = ((LAME_ENCODER_DELAY & 0x0f) << 4) | (padding >> 8);
  out[field + 2] = padding & 0xff;
  view.setUint32(lame + LAME_EXTENSION.musicLength, total);
  view.setUint16(lame + LAME_EXTENSION.musicCrc, crc16(stream.subarray(0, frames.length)));
  view.setUint16(lame + LAME_EXTENSION.tagCrc, crc16(out.subarray(0, lame + LAME_EXTENSION.tagCrc)));

  out.set(stream, infoLength);
  return out;
}
