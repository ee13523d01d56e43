// The GIF worker's logic apart from the worker scope: it opens one source and composes the
// frames the page asks for in turn, one frame at a time, giving way between frames so that a
// newer request for the same canvas supersedes an older one before it is finished. Requests for
// other canvases (another road showing the same file) never cancel each other.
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
  // Waiting requests, at most one per lane, the first being composed.
  const queue: { id: number; index: number; lane: number }[] = [];
  let running = false;

  async function run(): Promise<void> {
    running = true;
    try {
      while (queue.length > 0 && composer) {
        const job = queue[0]!;
        const current = () => queue[0] === job;
        let sliceStart = now();
        try {
          while (current() && composer.step(job.index)) {
            if (now() - sliceStart < SLICE_MS) continue;
            await giveWay();
            sliceStart = now();
          }
        } catch (error) {
          if (current()) queue.shift();
          post({ op: "failed", id: job.id, message: messageOf(error) });
          continue;
        }
        if (!current()) continue; // superseded while composing; the page was told
        queue.shift();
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
    const job = { id: request.id, index: request.index, lane: request.lane };
    const older = queue.findIndex((waiting) => waiting.lane === job.lane);
    if (older === -1) queue.push(job);
    else {
      post({ op: "superseded", id: queue[older]!.id });
      queue[older] = job; // keeps the older one's turn
    }
    if (!running) void run();
  };
}
