import { describe, expect, it, vi } from "vitest";
import type { Mp3WorkerMessage } from "../shared/protocol";
import { MP3_WORKER_MESSAGES } from "../shared/messages";
import { loadLameEncoder } from "./encoder";
import { handleMp3Request, type LameEncoder } from "./handler";

/** An encoder that, like the real module, hands back its own output buffer, overwritten on each call. */
function fakeEncoder() {
  const out = new Uint8Array(1);
  let calls = 0;
  const stamp = () => {
    out[0] = ++calls;
    return out;
  };
  const encoder = {
    configure: vi.fn(),
    encode: vi.fn((_samples: Float32Array[]) => stamp()),
    finalize: vi.fn(() => stamp()),
  } satisfies LameEncoder;
  return encoder;
}

async function run(channels: number[], encoder: LameEncoder = fakeEncoder()) {
  const posted: Array<{ message: Mp3WorkerMessage; transfer?: Transferable[] }> = [];
  const buffers = channels.map((length) => new Float32Array(length).buffer);
  await handleMp3Request(
    { rate: 22_050, bitrate: 64, channels: buffers },
    async () => encoder,
    (message, transfer) => posted.push({ message, transfer }),
  );
  return posted;
}

describe("MP3 worker handler", () => {
  it("encodes at constant bitrate without resampling, in blocks of 18,432 samples with progress after each", async () => {
    const encoder = fakeEncoder();
    const posted = await run([40_000, 40_000], encoder);
    expect(encoder.configure).toHaveBeenCalledWith({
      sampleRate: 22_050,
      outputSampleRate: 22_050,
      channels: 2,
      bitrate: 64,
    });
    expect(encoder.encode.mock.calls.map(([samples]) => samples.map((s) => s.length))).toEqual([
      [18_432, 18_432],
      [18_432, 18_432],
      [3_136, 3_136],
    ]);
    expect(posted.slice(0, 3).map((p) => p.message)).toEqual([
      { progress: 18_432 / 40_000 },
      { progress: 36_864 / 40_000 },
      { progress: 1 },
    ]);
    // Every piece is copied before the encoder's next call, the flush comes last, all in one transferred buffer.
    const last = posted[3]!;
    const bytes = (last.message as { bytes: ArrayBuffer }).bytes;
    expect([...new Uint8Array(bytes)]).toEqual([1, 2, 3, 4]);
    expect(last.transfer).toEqual([bytes]);
    expect(posted).toHaveLength(4);
  });

  it("encodes mono as one channel", async () => {
    const encoder = fakeEncoder();
    const posted = await run([18_432], encoder);
    expect(encoder.configure).toHaveBeenCalledWith(expect.objectContaining({ channels: 1 }));
    expect(posted.map((p) => Object.keys(p.message)[0])).toEqual(["progress", "bytes"]);
  });

  it("posts one error with the failure's text form when loading or encoding fails", async () => {
    const failing = fakeEncoder();
    failing.encode.mockImplementation(() => {
      throw new Error("Error while encoding: -1");
    });
    expect((await run([10], failing)).map((p) => p.message)).toEqual([{ error: "Error: Error while encoding: -1" }]);

    const posted: Mp3WorkerMessage[] = [];
    const missing = vi.fn(async () => new Response("missing", { status: 404 }));
    const request = { rate: 44_100, bitrate: 128 as const, channels: [new ArrayBuffer(4)] };
    await handleMp3Request(
      request,
      () => loadLameEncoder(missing as unknown as typeof fetch),
      (m) => posted.push(m),
    );
    expect(posted).toEqual([{ error: `Error: ${MP3_WORKER_MESSAGES.couldNotLoad}` }]);
  });
});
