// WebKitGTK 2.50 aborts the web content process when a decoder-made AudioData is copied out in
// its own sample type ("f32-planar" from an AAC decoder, "f32" from a mono Opus decoder). Copies
// that convert the sample type work, so a same-type copy goes through 32-bit integers in the
// requested layout and is converted back here.

type SampleType = "u8" | "s16" | "s32" | "f32";
const MARK = Symbol.for("vantrel.audioCopyThroughIntegers");

function sampleType(format: string): SampleType {
  return format.replace("-planar", "") as SampleType;
}

function viewOf(destination: AllowSharedBufferSource): { buffer: ArrayBufferLike; offset: number; length: number } {
  if (ArrayBuffer.isView(destination)) {
    return { buffer: destination.buffer, offset: destination.byteOffset, length: destination.byteLength };
  }
  return { buffer: destination as ArrayBufferLike, offset: 0, length: (destination as ArrayBufferLike).byteLength };
}

/** Writes 32-bit integer samples into `destination` in the given sample type. */
export function writeFromInt32(ints: Int32Array, type: SampleType, destination: AllowSharedBufferSource): void {
  const { buffer, offset } = viewOf(destination);
  const count = ints.length;
  switch (type) {
    case "f32": {
      const out = offset % 4 === 0 ? new Float32Array(buffer, offset, count) : null;
      if (out) for (let i = 0; i < count; i++) out[i] = ints[i]! / 2147483648;
      else {
        const view = new DataView(buffer, offset, count * 4);
        for (let i = 0; i < count; i++) view.setFloat32(i * 4, ints[i]! / 2147483648, true);
      }
      return;
    }
    case "s32": {
      new Uint8Array(buffer, offset, count * 4).set(new Uint8Array(ints.buffer, ints.byteOffset, count * 4));
      return;
    }
    case "s16": {
      const view = new DataView(buffer, offset, count * 2);
      for (let i = 0; i < count; i++) view.setInt16(i * 2, ints[i]! >> 16, true);
      return;
    }
    case "u8": {
      const out = new Uint8Array(buffer, offset, count);
      for (let i = 0; i < count; i++) out[i] = (ints[i]! >> 24) + 128;
      return;
    }
  }
}

export type CopyTo = (this: AudioData, destination: AllowSharedBufferSource, options: AudioDataCopyToOptions) => void;

export function copyThroughIntegers(original: CopyTo): CopyTo {
  return function copyTo(this: AudioData, destination, options) {
    const own = this.format;
    const requested = options?.format ?? own;
    if (!own || !requested || sampleType(requested) !== sampleType(own)) {
      return original.call(this, destination, options);
    }
    const planar = requested.endsWith("-planar");
    const viaOptions: AudioDataCopyToOptions = { ...options, format: planar ? "s32-planar" : "s32" };
    const bytes = this.allocationSize(viaOptions);
    const type = sampleType(requested);
    const needed = (bytes / 4) * { u8: 1, s16: 2, s32: 4, f32: 4 }[type];
    if (viewOf(destination).length < needed) {
      throw new RangeError("The destination buffer is too small for the requested audio samples.");
    }
    const ints = new Int32Array(bytes / 4);
    original.call(this, ints, viaOptions);
    writeFromInt32(ints, type, destination);
  };
}

/**
 * Wraps `AudioData.prototype.copyTo` with `wrap` once per `mark`; answers whether the wrapped
 * copy is in place (false where the engine has no AudioData).
 */
export function wrapAudioCopyTo(
  mark: symbol,
  wrap: (original: CopyTo) => CopyTo,
  target: { AudioData?: typeof AudioData },
): boolean {
  const proto = target.AudioData?.prototype as (AudioData & Record<symbol, true | undefined>) | undefined;
  if (!proto) return false;
  if (proto[mark]) return true;
  const original = proto.copyTo as CopyTo;
  Object.defineProperty(proto, "copyTo", { value: wrap(original), writable: true, configurable: true });
  Object.defineProperty(proto, mark, { value: true });
  return true;
}

/** Replaces `AudioData.prototype.copyTo` once; answers whether the copy path is in place. */
export function installAudioCopyFix(target: { AudioData?: typeof AudioData } = globalThis): boolean {
  return wrapAudioCopyTo(MARK, copyThroughIntegers, target);
}

export function audioCopyFixInstalled(target: { AudioData?: typeof AudioData } = globalThis): boolean {
  return Boolean((target.AudioData?.prototype as { [MARK]?: true } | undefined)?.[MARK]);
}
