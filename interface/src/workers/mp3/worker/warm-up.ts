// WebKitGTK's JavaScriptCore runs a module's functions slowly on their first calls and compiles
// them faster as they are used: in a new worker LAME's first configuration took 12 ms and its
// first block 35 ms, against 5 ms for a later block. A worker started ahead of its request
// spends that time on a throwaway stream, while the page still decodes the source.
import type { LameEncoder } from "./handler";

/** One block of a quiet, ever-changing tone: silence would leave much of the encoder unused. */
const WARM_UP_BLOCK = Float32Array.from({ length: 1_152 * 16 }, (_, i) => 0.1 * Math.sin(i * 0.05 + i * i * 1e-6));

/**
 * Encodes and flushes one stereo block, so that the calls of a real request run compiled. The
 * request configures the encoder afresh, which starts a new stream: the bytes are the same as
 * from an encoder that never warmed up.
 */
export function warmUp(encoder: LameEncoder): LameEncoder {
  try {
    encoder.configure({ sampleRate: 44_100, outputSampleRate: 44_100, channels: 2, bitrate: 128 });
    encoder.encode([WARM_UP_BLOCK, WARM_UP_BLOCK]);
    encoder.finalize();
  } catch {
    // A warm-up is only a head start; the request meets any real fault of the encoder itself.
  }
  return encoder;
}
