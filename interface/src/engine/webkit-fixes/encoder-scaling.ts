// In WebKitGTK drawing each decoded frame into a canvas to resize it costs about 15 ms a frame at
// 1080p, while the encoder's GStreamer bin has a scaler of its own (videoscale), which the shell's
// web process extension sets to the size the encoder was configured for. A conversion that only scales (same picture proportions,
// no rotation) can therefore hand the decoded frames over as they are and configure its encoder
// at the output size: `scaleNextEncoder` arranges that for the encoders configured for the
// source's size while one conversion runs.

const MARK = Symbol.for("vantrel.videoEncoderScaling");

interface PendingScale {
  fromWidth: number;
  fromHeight: number;
  width: number;
  height: number;
}

const pending: PendingScale[] = [];

/**
 * Conversions that scale in the encoder ask for software encoding (which WebKitGTK's encoders are
 * anyway): the mark keeps other encoders of the same source size, such as an unscaled preview
 * running at the same time, out of the request.
 */
export const SCALED_ENCODER_MARK = "prefer-software" as const;

// Decoded frames may carry a few rows of codec alignment beyond the picture.
function matches(scale: PendingScale, config: { width: number; height: number }): boolean {
  return Math.abs(scale.fromWidth - config.width) < 16 && Math.abs(scale.fromHeight - config.height) < 16;
}
let installed = false;

export function installEncoderScaling(
  target: { VideoEncoder?: typeof VideoEncoder; __vantrelVideoTiming?: unknown } = globalThis as never,
): boolean {
  const proto = target.VideoEncoder?.prototype as (VideoEncoder & { [MARK]?: true }) | undefined;
  // The size reaches the encoder's scaler through the shell's web process extension.
  if (!proto || typeof target.__vantrelVideoTiming !== "function") return false;
  if (!proto[MARK]) {
    const { configure } = proto;
    Object.defineProperties(proto, {
      configure: {
        configurable: true,
        writable: true,
        value(this: VideoEncoder, config: VideoEncoderConfig) {
          // Decoded frames may carry a few rows of codec alignment beyond the picture.
          const index =
            config.hardwareAcceleration === SCALED_ENCODER_MARK ? pending.findIndex((p) => matches(p, config)) : -1;
          if (index < 0) return configure.call(this, config);
          const scale = pending[index];
          const { displayWidth: _w, displayHeight: _h, ...rest } = config;
          return configure.call(this, { ...rest, width: scale!.width, height: scale!.height });
        },
      },
      [MARK]: { value: true },
    });
  }
  installed = true;
  return true;
}

/** Whether encoders of this engine scale frames themselves (the WebKitGTK remedy is installed). */
export function encodersScaleFrames(): boolean {
  return installed;
}

/**
 * Until withdrawn (the answer), marked encoders configured for `fromWidth` × `fromHeight` are
 * configured at `width` × `height` instead (the toolkit may set up more than one encoder for a
 * conversion). Nothing (null) while another conversion of a source of that size asks for another
 * output size: that conversion then resizes the frames itself.
 */
export function scaleNextEncoder(scale: PendingScale): (() => void) | null {
  const conflicting = pending.some(
    (p) =>
      matches(p, { width: scale.fromWidth, height: scale.fromHeight }) &&
      (p.width !== scale.width || p.height !== scale.height),
  );
  if (conflicting) return null;
  pending.push(scale);
  return () => {
    const index = pending.indexOf(scale);
    if (index >= 0) pending.splice(index, 1);
  };
}

/** A pure scale: no rotation, and the output keeps the source's proportions within a pixel. */
export function isPureScale(
  source: { width: number; height: number },
  target: { width: number; height: number },
): boolean {
  if (source.width <= 0 || source.height <= 0) return false;
  return (
    Math.abs(target.width - (source.width * target.height) / source.height) <= 1 &&
    Math.abs(target.height - (source.height * target.width) / source.width) <= 1
  );
}
