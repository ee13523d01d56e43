// A GIF worker that runs in the same thread, for tests outside a browser: the same handler
// behind the same message interface, with messages delivered asynchronously as a worker's are.
import type { GifReply, GifRequest } from "../shared/protocol";
import { createGifWorkerHandler } from "../worker/handler";
import type { GifClientDeps, GifWorkerLike } from "./client";

export interface InProcessGifWorkers extends GifClientDeps {
  /** Every worker made so far, with whether it was ended. */
  made: { terminated: boolean }[];
}

export function inProcessGifWorkers(): InProcessGifWorkers {
  const made: { terminated: boolean }[] = [];
  return {
    made,
    createWorker(): GifWorkerLike {
      const record = { terminated: false };
      made.push(record);
      const listeners: ((event: MessageEvent<GifReply>) => void)[] = [];
      const handle = createGifWorkerHandler(
        (reply) =>
          setTimeout(() => {
            if (!record.terminated)
              for (const listener of listeners) listener({ data: reply } as MessageEvent<GifReply>);
          }, 0),
        () => new Promise((resolve) => setTimeout(resolve, 0)),
      );
      return {
        postMessage: (message: GifRequest) => setTimeout(() => record.terminated || handle(message), 0),
        terminate: () => {
          record.terminated = true;
        },
        addEventListener: (type: string, listener: (event: never) => void) => {
          if (type === "message") listeners.push(listener as (event: MessageEvent<GifReply>) => void);
        },
      } as GifWorkerLike;
    },
  };
}
