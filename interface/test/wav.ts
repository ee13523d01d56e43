// A mono 16-bit PCM WAV file in memory, for tests that need a sound of a known shape.

/** `frames` samples at `rate` Hz; `sample(p)` gives each sample from −1 to 1 (silence by default). */
export function wavBytes(rate: number, frames: number, sample: (p: number) => number = () => 0): Uint8Array {
  const bytes = new Uint8Array(44 + frames * 2);
  const view = new DataView(bytes.buffer);
  const text = (offset: number, value: string) => [...value].forEach((c, i) => (bytes[offset + i] = c.charCodeAt(0)));
  text(0, "RIFF");
  view.setUint32(4, 36 + frames * 2, true);
  text(8, "WAVEfmt ");
  view.setUint32(16, 16, true);
  view.setUint16(20, 1, true);
  view.setUint16(22, 1, true);
  view.setUint32(24, rate, true);
  view.setUint32(28, rate * 2, true);
  view.setUint16(32, 2, true);
  view.setUint16(34, 16, true);
  text(36, "data");
  view.setUint32(40, frames * 2, true);
  for (let p = 0; p < frames; p++) view.setInt16(44 + p * 2, Math.round(32_000 * sample(p)), true);
  return bytes;
}
