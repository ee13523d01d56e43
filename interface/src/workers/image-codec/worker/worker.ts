/// <reference lib="webworker" />
// The image-codec worker: answers one request, then the page terminates it.
import type { ImageCodecRequest } from "../shared/protocol";
import { handleImageCodecRequest } from "./handler";
import { codecModules } from "./modules";

const scope = self as unknown as DedicatedWorkerGlobalScope;

scope.onmessage = async (event: MessageEvent<ImageCodecRequest>) => {
  const { reply, transfer } = await handleImageCodecRequest(event.data, codecModules());
  scope.postMessage(reply, transfer);
};
