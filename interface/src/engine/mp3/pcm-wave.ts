// 16-bit PCM WAVE sources read without the web engine, where the engine's own decode and render
// would only copy the samples: WebKitGTK 2.50 decodes 16-bit PCM as sample / 32,768 exactly, and
// an AudioBufferSourceNode at the context's own rate with as many channels as the context plays
// whole frames unchanged. A 60 s stereo WAV spent 70–80 ms in decodeAudioData and the offline
// render; read here it takes a few milliseconds.
import type { DecodedAudio, RenderedAudio, RenderRequest } from "./web-audio.ts";

/** A WAVE file of 16-bit little-endian integer PCM, one or two channels. */
export interface PcmWave extends DecodedAudio {
  bytes: ArrayBuffer;
  /** Where the samples of the data chunk begin, and how many whole frames it holds. */
  dataOffset: number;
  frames: number;
}

const PCM_FORMAT = 1;
const ascii = (view: DataView, at: number) =>
  String.fromCharCode(view.getUint8(at), view.getUint8(at + 1), view.getUint8(at + 2), view.getUint8(at + 3));

/**
 * The file's samples when it is a RIFF WAVE of 16-bit integer PCM in one or two channels whose
 * format chunk comes before a data chunk that lies wholly inside the file; anything else (other
 * sample types, extensible formats, RF64, a cut or open-ended data chunk) is left to the engine.
 */
export function readPcmWave(bytes: ArrayBuffer): PcmWave | null {
  const view = new DataView(bytes);
  if (bytes.byteLength < 12 || ascii(view, 0) !== "RIFF" || ascii(view, 8) !== "WAVE") return null;
  let format: { channels: number; rate: number } | null = null;
  for (let at = 12; at + 8 <= bytes.byteLength;) {
    const id = ascii(view, at);
    const size = view.getUint32(at + 4, true);
    const body = at + 8;
    if (body + size > bytes.byteLength) return null;
    if (id === "fmt ") {
      if (size < 16) return null;
      const tag = view.getUint16(body, true);
      const channels = view.getUint16(body + 2, true);
      const rate = view.getUint32(body + 4, true);
      const blockAlign = view.getUint16(body + 12, true);
      const bits = view.getUint16(body + 14, true);
      if (tag !== PCM_FORMAT || bits !== 16 || (channels !== 1 && channels !== 2) || blockAlign !== 2 * channels)
        return null;
      if (rate <= 0) return null;
      format = { channels, rate };
    } else if (id === "data") {
      if (!format) return null;
      const frames = Math.floor(size / (2 * format.channels));
      if (frames === 0) return null;
      return {
        bytes,
        dataOffset: body,
        frames,
        numberOfChannels: format.channels,
        sampleRate: format.rate,
        length: frames,
        duration: frames / format.rate,
      };
    }
    at = body + size + (size & 1);
  }
  return null;
}

/** Whether the engine's render of the request would only copy the wave's frames. */
export function playsUnchanged(wave: PcmWave, request: RenderRequest): boolean {
  return request.channels === wave.numberOfChannels && request.rate === wave.sampleRate;
}

/**
 * The frame that WebKit's source node takes for a time: the nearest 1/1024 of a frame first,
 * then the nearest frame (so 2.0000113378 s at 44.1 kHz, 88,200.49999698 frames, is frame 88,201).
 */
function engineFrame(time: number, rate: number): number {
  return Math.round(Math.round(time * rate * 1024) / 1024);
}

/**
 * The selection as the engine renders it at the wave's own rate and channel count. The source
 * node clamps its offset to the source's duration and its duration to what is left after the
 * offset, starts at the frame of the offset and stops before the frame of offset + duration (at
 * a playback rate of 1 both are whole frames, so nothing is interpolated); the rest is silent.
 */
export function playPcmWave(wave: PcmWave, { channels, frames, rate, start, length }: RenderRequest): RenderedAudio {
  const sourceDuration = wave.frames / wave.sampleRate;
  const offset = Math.min(sourceDuration, start);
  const duration = Math.min(Math.max(length, 0), sourceDuration - offset);
  const first = engineFrame(offset, rate);
  const end = Math.min(wave.frames, engineFrame(offset + duration, rate));
  const played = Math.max(0, Math.min(frames, end - first));
  // The machine's byte order, little-endian wherever the window runs; chunks start at even offsets.
  const samples = new Int16Array(wave.bytes, wave.dataOffset, wave.frames * channels);
  const planes = Array.from({ length: channels }, () => new Float32Array(frames));
  for (let c = 0; c < channels; c++) {
    const plane = planes[c]!;
    for (let i = 0, at = first * channels + c; i < played; i++, at += channels) plane[i] = samples[at]! / 32_768;
  }
  return { getChannelData: (channel) => planes[channel]! };
}
