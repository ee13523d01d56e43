// WebKitGTK 2.50's AudioDecoder cannot decode Vorbis: it puts an Ogg page parser in front of the
// Vorbis decoder and feeds it the bare packets that WebCodecs hands over, so nothing ever comes
// out, and its flush never returns. That flush also holds the one work queue of every WebCodecs
// audio decoder in the page, so after one Vorbis file no audio decodes at all until the page
// reloads (measured: an AAC decode check started afterwards had no answer in 10 s). The engine's
// own decodeAudioData reads Ogg Vorbis files correctly, so the media toolkit is given a decoder
// of its own for Vorbis: the packets are wrapped in a short Ogg file and that file is decoded
// whole, a few seconds at a time.
import { AudioSample, CustomAudioDecoder, registerDecoder, type AudioCodec, type EncodedPacket } from "mediabunny";
import { ENGINE_MESSAGES as MSG } from "../messages.ts";
import { splitXiphLacing, writeOggStream, type OggPacket } from "./ogg-pages.ts";
import { packetBlockSize, vorbisBlocks, type VorbisBlocks } from "./vorbis-blocks.ts";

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

const decodeWithWebAudio: DecodeOggFile = async (bytes, sampleRate) => {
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
  if (!source) throw new Error("no Vorbis headers");
  if (ArrayBuffer.isView(source)) return new Uint8Array(source.buffer, source.byteOffset, source.byteLength);
  return new Uint8Array(source);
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
      try {
        const headers = splitXiphLacing(bytesOf(this.config.description));
        if (headers.length !== 3) throw new Error("not three Vorbis headers");
        this.#blocks = vorbisBlocks(headers[0]!, headers[2]!);
        this.#headers = headers;
      } catch {
        throw new Error(MSG.vorbisNotDecoded);
      }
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
export function installVorbisDecoder(): boolean {
  const registry = globalThis as { [MARK]?: true };
  if (registry[MARK]) return true;
  if (typeof OfflineAudioContext === "undefined") return false;
  registerDecoder(vorbisDecoderClass(decodeWithWebAudio));
  registry[MARK] = true;
  return true;
}
