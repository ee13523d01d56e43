// What the MP3 worker does with one request, over an injectable encoder loader.
import { codecFailureText } from "../../failure-text";
import { MP3_WORKER, type Mp3EncodeRequest, type Mp3WorkerMessage } from "../shared/protocol";
import { withInfoFrame } from "./info-frame";

/** The parts of the LAME encoder module the worker uses. */
export interface LameEncoder {
  configure(options: { sampleRate: number; channels: number; bitrate: number; outputSampleRate: number }): void;
  /** The bytes returned belong to the encoder and change on its next call. */
  encode(samples: Float32Array[]): Uint8Array;
  finalize(): Uint8Array;
}

export type Post = (message: Mp3WorkerMessage, transfer?: Transferable[]) => void;

function joined(pieces: Uint8Array[]): Uint8Array {
  const total = pieces.reduce((sum, piece) => sum + piece.length, 0);
  const out = new Uint8Array(total);
  let offset = 0;
  for (const piece of pieces) {
    out.set(piece, offset);
    offset += piece.length;
  }
  return out;
}

/**
 * Encodes the request at a constant bitrate, without resampling, behind an Info frame with the
 * gapless fields; posts progress, then the bytes or the error.
 */
export async function handleMp3Request(
  request: Mp3EncodeRequest,
  loadEncoder: () => Promise<LameEncoder>,
  post: Post,
): Promise<void> {
  try {
    const encoder = await loadEncoder();
    const channels = request.channels.map((buffer) => new Float32Array(buffer));
    encoder.configure({
      sampleRate: request.rate,
      outputSampleRate: request.rate,
      channels: channels.length,
      bitrate: request.bitrate,
    });
    const samples = channels[0]?.length ?? 0;
    const block = MP3_WORKER.blockSamples;
    const pieces: Uint8Array[] = [];
    for (let start = 0; start < samples; start += block) {
      pieces.push(encoder.encode(channels.map((channel) => channel.subarray(start, start + block))).slice());
      post({ progress: Math.min(1, (start + block) / samples) });
    }
    pieces.push(encoder.finalize().slice());
    const bytes = withInfoFrame(joined(pieces), samples).buffer as ArrayBuffer;
    post({ bytes }, [bytes]);
  } catch (error) {
    post({ error: codecFailureText(error) });
  }
}
