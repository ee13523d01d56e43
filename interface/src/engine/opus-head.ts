// The Opus identification header ("OpusHead") that Ogg streams start with and that WebCodecs
// decoders take as their description.

/** The pre-skip that an Opus identification header ("OpusHead") states, or 0. */
export function opusPreSkip(description: AllowSharedBufferSource | undefined): number {
  if (!description) return 0;
  const bytes = ArrayBuffer.isView(description)
    ? new Uint8Array(description.buffer, description.byteOffset, description.byteLength)
    : new Uint8Array(description as ArrayBufferLike);
  if (bytes.length < 12 || String.fromCharCode(...bytes.subarray(0, 8)) !== "OpusHead") return 0;
  return bytes[10]! | (bytes[11]! << 8);
}
