// A worker that turns GIF frame jobs into frame bytes, one message at a time.
import { encodeFrameJob, type GifFrameJob } from "./frame-job";

export type FrameRequest = { id: number; job: GifFrameJob };
export type FrameReply = { id: number; bytes: Uint8Array } | { id: number; error: string };

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<FrameRequest>) => void) | null;
  postMessage(message: FrameReply, transfer: Transferable[]): void;
};

scope.onmessage = ({ data: { id, job } }) => {
  try {
    const bytes = encodeFrameJob(job);
    scope.postMessage({ id, bytes }, [bytes.buffer]);
  } catch (error) {
    scope.postMessage({ id, error: error instanceof Error ? error.message : String(error) }, []);
  }
};
