// WebKitGTK 2.50's audio encoders stamp every packet they make from one AudioData with that
// AudioData's own time and duration. Handed a long piece of decoded sound, an AAC or Opus encoder
// gives several packets the same time: the MP4 and Ogg outputs then last longer than their sound,
// and the media toolkit's measurement of the encoder's priming delay (an impulse in 8,192 frames)
// reads a wrong delay. So sound goes to these encoders one codec frame at a time, each piece with
// its own time.

const MARK = Symbol.for("vantrel.audioEncoderPieces");

const AAC_FRAME_SAMPLES = 1024;
const OPUS_DEFAULT_FRAME_US = 20_000;
/** Samples by which the sound of WebKitGTK's AAC packets lags their input (measured with ffmpeg at 22,050 and 48,000 Hz). */
export const AAC_ENCODER_DELAY = 1600;

/** Samples per codec frame for the encoder's configuration; null where the encoder is not split. */
export function codecFrameSamples(
  config: Pick<AudioEncoderConfig, "codec" | "sampleRate"> & { opus?: { frameDuration?: number } },
): number | null {
  if (config.codec.startsWith("mp4a.")) return AAC_FRAME_SAMPLES;
  if (config.codec === "opus")
    return Math.round((config.sampleRate * (config.opus?.frameDuration ?? OPUS_DEFAULT_FRAME_US)) / 1e6);
  return null;
}

/** Planar samples held back until they fill a codec frame. */
class Carry {
  planes: Float32Array[] = [];
  frames = 0;

  append(planes: Float32Array[]): void {
    if (this.frames === 0) {
      this.planes = planes;
    } else {
      this.planes = this.planes.map((held, c) => {
        const joined = new Float32Array(held.length + planes[c]!.length);
        joined.set(held);
        joined.set(planes[c]!, held.length);
        return joined;
      });
    }
    this.frames = this.planes[0]?.length ?? 0;
  }

  take(count: number): Float32Array {
    const channels = this.planes.length;
    const out = new Float32Array(count * channels);
    for (let c = 0; c < channels; c++) out.set(this.planes[c]!.subarray(0, Math.min(count, this.frames)), c * count);
    this.planes = this.planes.map((plane) => plane.subarray(Math.min(count, this.frames)));
    this.frames = Math.max(0, this.frames - count);
    return out;
  }
}

/**
 * The engine's AudioEncoder, fed whole codec frames, each with its own time. WebKitGTK's encoders
 * answer every frame with one packet and never drain at a flush: a last frame that is not full
 * is lost, and so is the end of the sound of an AAC encoder, whose packets lag their input by
 * `AAC_ENCODER_DELAY` samples. So the last frame is filled with silence, an AAC stream gets
 * enough silent frames after it to push out its end, every AAC packet is moved back by the delay
 * (the first ones then start before 0 s and the MP4 muxer's edit list hides them), and the last
 * packet is cut at the end of the sound.
 */
function framedEncoderClass(Base: typeof AudioEncoder): typeof AudioEncoder {
  return class FramedAudioEncoder extends Base {
    #deliver: EncodedAudioChunkOutputCallback;
    #frameSamples: number | null = null;
    #delay = 0;
    #sampleRate = 0;
    #channels = 1;
    #carry = new Carry();
    /** Time of the first sample in the carry, µs, and how many frames were sent since then. */
    #originUs = 0;
    #sent = 0;
    #endUs = Infinity;

    constructor(init: AudioEncoderInit) {
      let self: FramedAudioEncoder | undefined;
      super({ ...init, output: (chunk, meta) => self!.#restamp(chunk, meta) });
      self = this;
      this.#deliver = init.output;
    }

    override configure(config: AudioEncoderConfig): void {
      super.configure(config);
      this.#frameSamples = codecFrameSamples(config);
      this.#delay = config.codec.startsWith("mp4a.") ? AAC_ENCODER_DELAY : 0;
      this.#sampleRate = config.sampleRate;
      this.#channels = config.numberOfChannels;
      this.#carry = new Carry();
      this.#sent = 0;
      this.#endUs = Infinity;
    }

    override reset(): void {
      super.reset();
      this.#frameSamples = null;
      this.#carry = new Carry();
    }

    override encode(data: AudioData): void {
      const size = this.#frameSamples;
      if (!size) return super.encode(data);
      if (this.#carry.frames === 0) {
        this.#originUs = data.timestamp;
        this.#sent = 0;
      }
      const planes: Float32Array[] = [];
      for (let c = 0; c < data.numberOfChannels; c++) {
        const plane = new Float32Array(data.numberOfFrames);
        data.copyTo(plane, { planeIndex: c, format: "f32-planar" });
        planes.push(plane);
      }
      this.#carry.append(planes);
      this.#endUs = data.timestamp + (data.numberOfFrames * 1e6) / data.sampleRate;
      while (this.#carry.frames >= size) this.#send(size, this.#carry.frames);
    }

    override async flush(): Promise<void> {
      const size = this.#frameSamples;
      // A last frame that is not full never comes out of these encoders: fill it with silence.
      if (size && this.#carry.frames > 0) this.#send(size, this.#carry.frames);
      if (size && this.#delay > 0 && this.#sent > 0) {
        for (let i = 0; i < Math.ceil(this.#delay / size); i++) this.#send(size, 0);
      }
      await super.flush();
      this.#carry = new Carry();
    }

    /** Sends `count` frames, the first `real` of them from the carry and the rest silence. */
    #send(count: number, real: number): void {
      const channels = this.#channels;
      const samples = real > 0 ? this.#carry.take(count) : new Float32Array(count * channels);
      const timestamp = this.#originUs + Math.round((this.#sent * 1e6) / this.#sampleRate);
      this.#sent += count;
      const piece = new AudioData({
        format: "f32-planar",
        sampleRate: this.#sampleRate,
        numberOfFrames: count,
        numberOfChannels: channels,
        timestamp,
        data: samples as BufferSource,
      });
      try {
        super.encode(piece);
      } finally {
        piece.close();
      }
    }

    /** Moves a packet back by the encoder's delay and cuts it at the end of the sound. */
    #restamp(chunk: EncodedAudioChunk, meta?: EncodedAudioChunkMetadata): void {
      if (!this.#frameSamples) return this.#deliver(chunk, meta);
      const timestamp = chunk.timestamp - Math.round((this.#delay * 1e6) / this.#sampleRate);
      if (timestamp >= this.#endUs) return;
      const duration = Math.min(chunk.duration ?? Infinity, this.#endUs - timestamp);
      if (timestamp === chunk.timestamp && duration === (chunk.duration ?? Infinity)) return this.#deliver(chunk, meta);
      const data = new Uint8Array(chunk.byteLength);
      chunk.copyTo(data);
      this.#deliver(
        new EncodedAudioChunk({
          type: chunk.type,
          timestamp,
          duration: Number.isFinite(duration) ? Math.round(duration) : undefined,
          data,
        }),
        meta,
      );
    }
  };
}

/** Puts the framed encoder in the place of the engine's AudioEncoder once. */
export function installAudioEncoderPieces(target: { AudioEncoder?: typeof AudioEncoder } = globalThis): boolean {
  const Base = target.AudioEncoder as (typeof AudioEncoder & { [MARK]?: true }) | undefined;
  if (!Base) return false;
  if (Base[MARK]) return true;
  const Framed = framedEncoderClass(Base);
  Object.defineProperty(Framed, MARK, { value: true });
  target.AudioEncoder = Framed;
  return true;
}
