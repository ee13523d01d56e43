/// <reference lib="webworker" />
// The GIF worker: decodes and composes one GIF source off the page's main thread.
import type { GifRequest } from "../shared/protocol";
import { createGifWorkerHandler } from "./handler";

const scope = self as unknown as DedicatedWorkerGlobalScope;
const handle = createGifWorkerHandler(
  (reply, transfer = []) => scope.postMessage(reply, transfer),
  () => new Promise((resolve) => setTimeout(resolve, 0)),
);
scope.onmessage = (event: MessageEvent<GifRequest>) => handle(event.data);
