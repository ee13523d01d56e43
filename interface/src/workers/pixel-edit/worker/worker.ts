/// <reference lib="webworker" />
// The pixel-edit worker: answers one request, then the page terminates it.
import type { PixelEditRequest } from "../shared/protocol";
import { handlePixelEdit } from "./handler";

const scope = self as unknown as DedicatedWorkerGlobalScope;

scope.onmessage = (event: MessageEvent<PixelEditRequest>) => {
  const { reply, transfer } = handlePixelEdit(event.data, (progress) => scope.postMessage({ progress }));
  scope.postMessage(reply, transfer);
};
