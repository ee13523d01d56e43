// Six-second WAV files synthesised on the spot: a three-note melody or a wavering tone.

export interface WavSpec {
  name: string;
  channels: number;
  rate: number;
  /** The wavering tone instead of the melody. */
  tone?: boolean;
}

const SECONDS = 6;
const MELODY = [261.63, 329.63, 392];

function frequencyAt(t: number, channel: number, tone: boolean): number {
  const base = tone ? 180 + 40 * Math.sin(3 * t) : MELODY[Math.floor(2 * t) % 3]!;
  return channel > 0 ? base * 1.5 : base;
}

/** 16-bit little-endian PCM with a 44-byte header. */
export function synthesiseWav({ channels, rate, tone = false }: WavSpec): Uint8Array<ArrayBuffer> {
  const frames = SECONDS * rate;
  const dataBytes = frames * channels * 2;
  const bytes = new Uint8Array(44 + dataBytes);
  const view = new DataView(bytes.buffer);
  const text = (at: number, word: string) => [...word].forEach((c, i) => view.setUint8(at + i, c.charCodeAt(0)));
  text(0, "RIFF");
  view.setUint32(4, bytes.length - 8, true);
  text(8, "WAVE");
  text(12, "fmt ");
  view.setUint32(16, 16, true);
  view.setUint16(20, 1, true);
  view.setUint16(22, channels, true);
  view.setUint32(24, rate, true);
  view.setUint32(28, rate * channels * 2, true);
  view.setUint16(32, channels * 2, true);
  view.setUint16(34, 16, true);
  text(36, "data");
  view.setUint32(40, dataBytes, true);
  let at = 44;
  for (let i = 0; i < frames; i++) {
    const t = i / rate;
    const envelope = Math.min(1, 20 * t, 20 * (SECONDS - t));
    for (let k = 0; k < channels; k++) {
      const f = frequencyAt(t, k, tone);
      const v = envelope * 0.22 * (Math.sin(2 * Math.PI * f * t) + 0.25 * Math.sin(2 * Math.PI * 2 * f * t));
      view.setInt16(at, Math.trunc(v * 32767), true);
      at += 2;
    }
  }
  return bytes;
}

export function generatedWav(spec: WavSpec): File {
  return new File([synthesiseWav(spec)], spec.name, { type: "audio/wav" });
}
