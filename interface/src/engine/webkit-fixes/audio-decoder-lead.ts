// WebKitGTK 2.50's AudioDecoder drops the decoded sound of every packet that ends at or before
// 0 s (GStreamer clips it to its segment), so the priming packets of an encoder, which the
// muxers and the media toolkit place before 0 s, decode to nothing. The toolkit's measurement of
// an encoder's priming delay then counts them out and shifts every encoded packet late. A decoder
// whose first packet starts before 0 s is therefore fed times moved forward by that much, and its
// output is moved back.

const MARK = Symbol.for("vantrel.audioDecoderLead");

/** Planar float copy of `data` at another time (the engine's AudioData times cannot be set). */
function retimed(data: AudioData, timestamp: number): AudioData {
  const { numberOfChannels: channels, numberOfFrames: frames, sampleRate } = data;
  const samples = new Float32Array(frames * channels);
  for (let c = 0; c < channels; c++)
    data.copyTo(samples.subarray(c * frames, (c + 1) * frames), { planeIndex: c, format: "f32-planar" });
  return new AudioData({
    format: "f32-planar",
    sampleRate,
    numberOfFrames: frames,
    numberOfChannels: channels,
    timestamp,
    data: samples as BufferSource,
  });
}

function leadingDecoderClass(Base: typeof AudioDecoder): typeof AudioDecoder {
  return class LeadingAudioDecoder extends Base {
    #deliver: AudioDataOutputCallback;
    /** µs added to every packet's time; null until the first packet of a configuration. */
    #lead: number | null = null;

    constructor(init: AudioDecoderInit) {
      let self: LeadingAudioDecoder | undefined;
      super({ ...init, output: (data) => self!.#unshift(data) });
      self = this;
      this.#deliver = init.output;
    }

    override configure(config: AudioDecoderConfig): void {
      super.configure(config);
      this.#lead = null;
    }

    override reset(): void {
      super.reset();
      this.#lead = null;
    }

    override decode(chunk: EncodedAudioChunk): void {
      this.#lead ??= chunk.timestamp < 0 ? -chunk.timestamp : 0;
      if (this.#lead === 0) return super.decode(chunk);
      const data = new Uint8Array(chunk.byteLength);
      chunk.copyTo(data);
      super.decode(
        new EncodedAudioChunk({
          type: chunk.type,
          timestamp: chunk.timestamp + this.#lead,
          duration: chunk.duration ?? undefined,
          data,
        }),
      );
    }

    #unshift(data: AudioData): void {
      if (!this.#lead) return this.#deliver(data);
      const moved = retimed(data, data.timestamp - this.#lead);
      data.close();
      this.#deliver(moved);
    }
  };
}

/** Puts the leading decoder in the place of the engine's AudioDecoder once. */
export function installAudioDecoderLead(target: { AudioDecoder?: typeof AudioDecoder } = globalThis): boolean {
  const Base = target.AudioDecoder as (typeof AudioDecoder & { [MARK]?: true }) | undefined;
  if (!Base) return false;
  if (Base[MARK]) return true;
  const Leading = leadingDecoderClass(Base);
  Object.defineProperty(Leading, MARK, { value: true });
  target.AudioDecoder = Leading;
  return true;
}
