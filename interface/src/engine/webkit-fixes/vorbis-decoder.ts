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

/**
 * The Ogg file of one batch: the three headers, then the packets. A Vorbis decoder that starts
 * afresh gives nothing for its first packet and, for every later one, the packet's own duration,
 * so the granules count those durations from the second packet on.
 */
export function batchFile(headers: readonly Uint8Array[], packets: readonly EncodedPacket[], sampleRate: number) {
  const pages: OggPacket[] = headers.map((data) => ({ data, granule: 0 }));
  let granule = 0;
  packets.forEach((packet, index) => {
    if (index > 0) granule += Math.round(packet.duration * sampleRate);
    pages.push({ data: packet.data, granule });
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
      const rate = this.config.sampleRate;
      const file = batchFile(this.#headers, packets, rate);
      let decoded: DecodedPcm;
      try {
        decoded = await withinLimit(decodeFile(file.buffer as ArrayBuffer, rate), limitMs);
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
