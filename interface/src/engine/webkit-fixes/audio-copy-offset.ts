// WebKitGTK 2.50 aborts the web content process (a bounds assertion on the source samples) when
// an AudioData in an interleaved format ("f32", "s16", …) is copied out with a `frameOffset`
// above 0 into another sample type or layout, whether the decoder or the page made it. Copies
// from frame 0 work, and planar sources are not affected. The media toolkit trims decoded audio
// this way whenever a conversion starts inside a packet (for example an Opus track, whose first
// packet starts before 0 s). So an interleaved copy at an offset reads from frame 0 through the
// last frame asked for and leaves out the head here.
import { wrapAudioCopyTo, type CopyTo } from "./audio-copy.ts";

const MARK = Symbol.for("vantrel.audioCopyFromFirstFrame");

function bytesOf(destination: AllowSharedBufferSource): Uint8Array {
  if (ArrayBuffer.isView(destination))
    return new Uint8Array(destination.buffer, destination.byteOffset, destination.byteLength);
  return new Uint8Array(destination as ArrayBufferLike);
}

export function copyFromFirstFrame(original: CopyTo): CopyTo {
  return function copyTo(this: AudioData, destination, options) {
    const offset = options?.frameOffset ?? 0;
    const own = this.format;
    if (offset === 0 || !own || own.endsWith("-planar")) return original.call(this, destination, options);
    // The engine's own reckoning checks the plane, the offset and the count.
    const bytes = this.allocationSize(options);
    const out = bytesOf(destination);
    if (out.byteLength < bytes)
      throw new RangeError("The destination buffer is too small for the requested audio samples.");
    const frames = options.frameCount ?? this.numberOfFrames - offset;
    const fromStart: AudioDataCopyToOptions = { ...options, frameOffset: 0, frameCount: offset + frames };
    const whole = new Uint8Array(this.allocationSize(fromStart));
    original.call(this, whole, fromStart);
    // Every frame takes the same number of bytes in the requested layout: the head is the rest.
    out.set(whole.subarray(whole.byteLength - bytes));
  };
}

/** Replaces `AudioData.prototype.copyTo` once; answers whether the copy path is in place. */
export function installAudioOffsetFix(target: { AudioData?: typeof AudioData } = globalThis): boolean {
  return wrapAudioCopyTo(MARK, copyFromFirstFrame, target);
}
