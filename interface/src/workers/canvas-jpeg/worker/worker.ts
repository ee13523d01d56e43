/// <reference lib="webworker" />
// The canvas JPEG worker: answers one request, then the page terminates it.
import type { JpegEncodeRequest } from "../shared/protocol";
import { handleJpegEncode } from "./handler";

const scope = self as unknown as DedicatedWorkerGlobalScope;

scope.onmessage = async (event: MessageEvent<JpegEncodeRequest>) => {
  const { reply, transfer } = await handleJpegEncode(event.data, (width, height) => new OffscreenCanvas(width, height));
  scope.postMessage(reply, transfer);
};
