// WebKitGTK 2.50's AudioDecoder cannot decode Vorbis: it puts an Ogg page parser in front of the
// Vorbis decoder and feeds it the bare packets that WebCodecs hands over, so nothing ever comes
// out, and its flush never returns. That flush also holds the one work queue of every WebCodecs
// audio decoder in the page, so after one Vorbis file no audio decodes at all until the page
// reloads. The engine's own decodeAudioData reads Ogg Vorbis files correctly, so the media toolkit
// is given a decoder of its own for Vorbis: the packets are wrapped in a short Ogg file and that
// file is decoded whole, a few seconds at a time.
import { AudioSample, CustomAudioDecoder, registerDecoder, type AudioCodec, type EncodedPacket } from "mediabunny";
import { ENGINE_MESSAGES as MSG } from "../messages.ts";
import { splitXiphLacing, writeOggStream, type OggPacket } from "./ogg-pages.ts";

/** What is read of a decoded file (an AudioBuffer in the window). */
export interface DecodedPcm {
  numberOfChannels: number;
  sampleRate: number;
  length: number;
  getChannelData(channel: number): Float32Array;
}

/** Decodes a whole Ogg file at the given rate. */
export type DecodeOggFile = (bytes: ArrayBuffer, sampleRate: number) => Promise<DecodedPcm>;

/** Sound decoded per Ogg file: long enough that the per-file cost does not matter. */
export const BATCH_SECONDS = 8;
/** A batch of a few seconds decodes in milliseconds; this bounds a decode that never answers. */
export const BATCH_DECODE_LIMIT_MS = 30_000;

export const decodeWithWebAudio: DecodeOggFile = async (bytes, sampleRate) => {
  const context = new OfflineAudioContext(1, 1, sampleRate);
  return context.decodeAudioData(bytes);
};

function withinLimit<T>(work: Promise<T>, limitMs: number): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(MSG.vorbisNotDecoded)), limitMs);
  });
  return Promise.race([work, limit]).finally(() => clearTimeout(timer));
}

function bytesOf(source: AllowSharedBufferSource | undefined): Uint8Array {
  if (!source) throw new Error(MSG.vorbisNotDecoded);
  if (ArrayBuffer.isView(source)) return new Uint8Array(source.buffer, source.byteOffset, source.byteLength);
  return new Uint8Array(source);
}

/** The two block sizes of a stream and, per mode, whether it uses the long one. */
export interface VorbisBlocks {
  sizes: [number, number];
  longModes: boolean[];
}

/** Reads bits of a packet from its end towards its start (Vorbis packs bits from the low end). */
class BackwardBits {
  #at: number;
  constructor(private readonly bytes: Uint8Array) {
    this.#at = bytes.length * 8;
  }
  get left(): number {
    return this.#at;
  }
  read(count: number): number {
    let value = 0;
    for (let i = 0; i < count; i++) {
      this.#at--;
      value = value * 2 + ((this.bytes[this.#at >> 3]! >> (this.#at & 7)) & 1);
    }
    return value;
  }
  seek(at: number): void {
    this.#at = at;
  }
  get position(): number {
    return this.#at;
  }
}

/**
 * Block sizes from the identification header, and the modes from the end of the setup header:
 * the modes are its last fields (6 bits of count, then per mode a block flag, two 16-bit zeros
 * and an 8-bit mapping, then the framing bit), so they are found by reading backwards, taking
 * the longest run of modes whose count field agrees.
 */
export function vorbisBlocks(identification: Uint8Array, setup: Uint8Array): VorbisBlocks {
  const sizes: [number, number] = [1 << (identification[28]! & 0x0f), 1 << (identification[28]! >> 4)];
  const bits = new BackwardBits(setup);
  while (bits.left > 0 && bits.read(1) === 0);
  const flags: boolean[] = [];
  let modes: boolean[] | undefined;
  while (bits.left >= 41 + 6) {
    const start = bits.position;
    const mapping = bits.read(8);
    const transform = bits.read(16);
    const window = bits.read(16);
    if (mapping > 63 || transform !== 0 || window !== 0) {
      bits.seek(start);
      break;
    }
    flags.push(bits.read(1) === 1);
    const afterMode = bits.position;
    if (bits.read(6) + 1 === flags.length) modes = [...flags].reverse();
    bits.seek(afterMode);
    if (flags.length === 64) break;
  }
  if (!modes) throw new Error(MSG.vorbisNotDecoded);
  return { sizes, longModes: modes };
}

/** The block size of an audio packet, from its mode number (the bits after the type bit). */
export function packetBlockSize(packet: Uint8Array, blocks: VorbisBlocks): number {
  const modeBits = Math.ceil(Math.log2(blocks.longModes.length));
  const mode = ((packet[0] ?? 0) >> 1) & ((1 << modeBits) - 1);
  return blocks.sizes[blocks.longModes[mode] ? 1 : 0];
}

/**
 * The Ogg file of one batch: the three headers, then the packets. A Vorbis decoder that starts
 * afresh gives nothing for its first packet and, for every later one, a quarter of its own block
 * and of the one before; the granules count exactly that, so that the decoder cuts nothing off.
 * (The packets' own durations can be rounded: Matroska times are whole milliseconds.)
 */
export function batchFile(
  headers: readonly Uint8Array[],
  packets: readonly Uint8Array[],
  blocks: VorbisBlocks = vorbisBlocks(headers[0]!, headers[2]!),
): Uint8Array {
  const pages: OggPacket[] = headers.map((data) => ({ data, granule: 0 }));
  let granule = 0;
  let previous = 0;
  packets.forEach((data, index) => {
    const size = packetBlockSize(data, blocks);
    if (index > 0) granule += (previous + size) / 4;
    previous = size;
    pages.push({ data, granule });
  });
  return writeOggStream(pages);
}

/** A Vorbis decoder for the media toolkit over a decoder of whole Ogg files. */
export function vorbisDecoderClass(
  decodeFile: DecodeOggFile,
  limitMs: number = BATCH_DECODE_LIMIT_MS,
): typeof CustomAudioDecoder {
  return class OggFileVorbisDecoder extends CustomAudioDecoder {
    #headers: Uint8Array[] = [];
    #blocks: VorbisBlocks | undefined;
    /** Packets not decoded yet; after a batch its last packet stays as the next one's lead-in. */
    #pending: EncodedPacket[] = [];
    #pendingSeconds = 0;

    static override supports(codec: AudioCodec): boolean {
      return codec === "vorbis";
    }

    init(): void {
      const headers = splitXiphLacing(bytesOf(this.config.description));
      if (headers.length !== 3) throw new Error(MSG.vorbisNotDecoded);
      this.#headers = headers;
      this.#blocks = vorbisBlocks(headers[0]!, headers[2]!);
    }

    async decode(packet: EncodedPacket): Promise<void> {
      this.#pending.push(packet);
      this.#pendingSeconds += packet.duration;
      if (this.#pendingSeconds >= BATCH_SECONDS) await this.#decodePending(true);
    }

    async flush(): Promise<void> {
      await this.#decodePending(false);
    }

    close(): void {
      this.#pending = [];
      this.#pendingSeconds = 0;
    }

    async #decodePending(continues: boolean): Promise<void> {
      const packets = this.#pending;
      this.#pending = continues ? packets.slice(-1) : [];
      this.#pendingSeconds = 0;
      if (packets.length < 2) return;
      let decoded: DecodedPcm;
      try {
        const file = batchFile(
          this.#headers,
          packets.map((packet) => packet.data),
          this.#blocks,
        );
        decoded = await withinLimit(decodeFile(file.buffer as ArrayBuffer, this.config.sampleRate), limitMs);
      } catch {
        throw new Error(MSG.vorbisNotDecoded);
      }
      if (decoded.length === 0) return;
      const channels = decoded.numberOfChannels;
      const planes = new Float32Array(decoded.length * channels);
      for (let c = 0; c < channels; c++) planes.set(decoded.getChannelData(c), c * decoded.length);
      this.onSample(
        new AudioSample({
          data: planes,
          format: "f32-planar",
          numberOfChannels: channels,
          sampleRate: decoded.sampleRate,
          timestamp: packets[1]!.timestamp,
        }),
      );
    }
  };
}

const MARK = Symbol.for("vantrel.vorbisDecoder");

/** Gives the media toolkit the Vorbis decoder over decodeAudioData, once. */
export function installVorbisDecoder(decodeFile: DecodeOggFile = decodeWithWebAudio): boolean {
  const registry = globalThis as { [MARK]?: true };
  if (registry[MARK]) return true;
  if (typeof OfflineAudioContext === "undefined" && decodeFile === decodeWithWebAudio) return false;
  registerDecoder(vorbisDecoderClass(decodeFile));
  registry[MARK] = true;
  return true;
}
