// WebKitGTK 2.50 hands its video encoders neither the frame rate nor the frame times, so the
// requested bitrate has no effect. The shell's web process extension puts the timing right when
// the page tells it, through `__vantrelVideoTiming`, which encoder it configures and the time and
// duration of every frame it encodes. Without that function (any other engine) nothing changes.

type Report = (op: number, key: number, timestampUs: number, durationUs: number) => void;
const CONFIGURE = 0;
const FRAME = 1;
const RELEASE = 2;
const MARK = Symbol.for("vantrel.videoEncoderTiming");

export function installVideoTimingReports(
  target: { VideoEncoder?: typeof VideoEncoder; __vantrelVideoTiming?: Report } = globalThis as never,
): boolean {
  const report = target.__vantrelVideoTiming;
  const proto = target.VideoEncoder?.prototype as (VideoEncoder & { [MARK]?: true }) | undefined;
  if (typeof report !== "function" || !proto) return false;
  if (proto[MARK]) return true;
  const keys = new WeakMap<VideoEncoder, number>();
  const { configure, encode, close } = proto;
  const newKey = () => crypto.getRandomValues(new Uint32Array(1))[0]!;

  Object.defineProperties(proto, {
    configure: {
      configurable: true,
      writable: true,
      value(this: VideoEncoder, config: VideoEncoderConfig) {
        let key = keys.get(this);
        if (key === undefined) {
          key = newKey();
          keys.set(this, key);
          report(CONFIGURE, key, config.width, config.height);
        }
        try {
          return configure.call(this, config);
        } catch (error) {
          // No encoder was set up: the announcement must not go to the next one.
          report(RELEASE, key, 0, 0);
          keys.delete(this);
          throw error;
        }
      },
    },
    encode: {
      configurable: true,
      writable: true,
      value(this: VideoEncoder, frame: VideoFrame, options?: VideoEncoderEncodeOptions) {
        const key = keys.get(this);
        if (key !== undefined) report(FRAME, key, frame.timestamp, frame.duration ?? 0);
        return encode.call(this, frame, options);
      },
    },
    close: {
      configurable: true,
      writable: true,
      value(this: VideoEncoder) {
        const key = keys.get(this);
        if (key !== undefined) report(RELEASE, key, 0, 0);
        keys.delete(this);
        return close.call(this);
      },
    },
    [MARK]: { value: true },
  });
  return true;
}
