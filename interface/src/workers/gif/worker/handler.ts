// The GIF worker's logic apart from the worker scope: it opens one source and composes the
// frames the page asks for, one frame at a time, giving way between frames so that a newer
// request supersedes an older one before it is finished.
import { GifComposer } from "../shared/composer";
import { GIF_READ_MESSAGES } from "../shared/messages";
import { GifFile } from "../shared/reader";
import type { GifReply, GifRequest } from "../shared/protocol";

type Post = (reply: GifReply, transfer?: Transferable[]) => void;
type Yield = () => Promise<void>;

/** Composing runs this long before it looks for newer requests. */
const SLICE_MS = 12;

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export function createGifWorkerHandler(post: Post, giveWay: Yield, now: () => number = () => performance.now()) {
  let composer: GifComposer | undefined;
  let wanted: { id: number; index: number } | undefined;
  let running = false;

  async function run(): Promise<void> {
    running = true;
    try {
      while (wanted && composer) {
        const job = wanted;
        let sliceStart = now();
        try {
          while (wanted === job && composer.step(job.index)) {
            if (now() - sliceStart < SLICE_MS) continue;
            await giveWay();
            sliceStart = now();
          }
        } catch (error) {
          if (wanted === job) wanted = undefined;
          post({ op: "failed", id: job.id, message: messageOf(error) });
          continue;
        }
        if (wanted !== job) continue; // superseded while composing; the page was told
        wanted = undefined;
        const pixels = composer.compose(job.index).slice().buffer;
        post({ op: "frame", id: job.id, index: job.index, pixels }, [pixels]);
      }
    } finally {
      running = false;
    }
  }

  return function handle(request: GifRequest): void {
    if (request.op === "open") {
      try {
        const bytes = new Uint8Array(request.bytes);
        composer = new GifComposer(new GifFile(bytes), bytes, request.exactTiming);
        post({ op: "opened", facts: composer.facts() });
      } catch (error) {
        post({ op: "failed", message: messageOf(error) });
      }
      return;
    }
    if (!composer) {
      post({ op: "failed", id: request.id, message: GIF_READ_MESSAGES.cannotDecode });
      return;
    }
    if (wanted) post({ op: "superseded", id: wanted.id });
    wanted = { id: request.id, index: request.index };
    if (!running) void run();
  };
}
