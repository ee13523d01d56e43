// MPEG audio Layer III frame headers: what the Info frame writer and the reader of a source's
// gapless fields need to know of a frame.

/** The version bits of a header: MPEG-1, MPEG-2 or MPEG-2.5 (low sample rates). */
export type MpegVersion = 1 | 2 | 2.5;

export interface Mp3FrameHeader {
  version: MpegVersion;
  sampleRate: number;
  /** kb/s. */
  bitrate: number;
  mono: boolean;
  /** Samples per channel in one frame: 1,152 for MPEG-1, 576 otherwise. */
  samplesPerFrame: number;
  /** Bytes of the whole frame, header included. */
  length: number;
  /** Where the Xing/Info tag of a first frame begins: the header and the side information. */
  tagOffset: number;
}

const RATES: Record<MpegVersion, readonly number[]> = {
  1: [44_100, 48_000, 32_000],
  2: [22_050, 24_000, 16_000],
  2.5: [11_025, 12_000, 8_000],
};

/** Layer III bitrates in kb/s by bitrate index (0 is "free", 15 is forbidden). */
export const LAYER3_BITRATES: Record<"mpeg1" | "mpeg2", readonly number[]> = {
  mpeg1: [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320],
  mpeg2: [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160],
};

export function bitrateTable(version: MpegVersion): readonly number[] {
  return version === 1 ? LAYER3_BITRATES.mpeg1 : LAYER3_BITRATES.mpeg2;
}

/** The MPEG version that carries a sample rate, or null for a rate MP3 cannot hold. */
export function versionForRate(rate: number): MpegVersion | null {
  for (const version of [1, 2, 2.5] as const) if (RATES[version].includes(rate)) return version;
  return null;
}

/** Bytes of a Layer III frame (without the padding byte) at a version, bitrate and rate. */
export function frameLength(version: MpegVersion, kbps: number, rate: number): number {
  return Math.floor(((version === 1 ? 144_000 : 72_000) * kbps) / rate);
}

export function sideInfoLength(version: MpegVersion, mono: boolean): number {
  if (version === 1) return mono ? 17 : 32;
  return mono ? 9 : 17;
}

/** The Layer III frame header at `offset`, or null where none starts. */
export function readFrameHeader(bytes: Uint8Array, offset: number): Mp3FrameHeader | null {
  if (offset + 4 > bytes.length) return null;
  const [b0, b1, b2, b3] = [bytes[offset]!, bytes[offset + 1]!, bytes[offset + 2]!, bytes[offset + 3]!];
  if (b0 !== 0xff || (b1 & 0xe0) !== 0xe0) return null;
  const versionBits = (b1 >> 3) & 3;
  const layerBits = (b1 >> 1) & 3;
  if (versionBits === 1 || layerBits !== 1) return null;
  const version: MpegVersion = versionBits === 3 ? 1 : versionBits === 2 ? 2 : 2.5;
  const bitrate = bitrateTable(version)[b2 >> 4];
  const sampleRate = RATES[version][(b2 >> 2) & 3];
  if (!bitrate || !sampleRate) return null;
  const mono = b3 >> 6 === 3;
  return {
    version,
    sampleRate,
    bitrate,
    mono,
    samplesPerFrame: version === 1 ? 1_152 : 576,
    length: frameLength(version, bitrate, sampleRate) + ((b2 >> 1) & 1),
    tagOffset: 4 + sideInfoLength(version, mono),
  };
}

/** Where the first frame starts: after an ID3v2 tag, when the bytes begin with one. */
export function audioStart(bytes: Uint8Array): number {
  if (bytes.length < 10 || bytes[0] !== 0x49 || bytes[1] !== 0x44 || bytes[2] !== 0x33) return 0;
  const size = ((bytes[6]! & 0x7f) << 21) | ((bytes[7]! & 0x7f) << 14) | ((bytes[8]! & 0x7f) << 7) | (bytes[9]! & 0x7f);
  const footer = bytes[5]! & 0x10 ? 10 : 0;
  return 10 + size + footer;
}

/** The CRC-16 of every byte value, so that the sum over a whole stream takes one step per byte. */
const CRC16_TABLE = Uint16Array.from({ length: 256 }, (_, byte) => {
  let crc = byte;
  for (let bit = 0; bit < 8; bit++) crc = crc & 1 ? (crc >>> 1) ^ 0xa001 : crc >>> 1;
  return crc;
});

/**
 * CRC-16 with the reflected polynomial 0x8005 and no initial value, as the LAME tag uses it. The
 * Info frame sums the whole stream after the last block, so this runs over megabytes.
 */
export function crc16(bytes: Uint8Array, crc = 0): number {
  for (let i = 0; i < bytes.length; i++) crc = (crc >>> 8) ^ CRC16_TABLE[(crc ^ bytes[i]!) & 0xff]!;
  return crc;
}
