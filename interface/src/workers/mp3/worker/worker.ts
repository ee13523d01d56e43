/// <reference lib="webworker" />
// The MP3 worker: encodes one request, then the page terminates it.
import type { Mp3EncodeRequest } from "../shared/protocol";
import { handleMp3Request } from "./handler";
import { loadLameEncoder } from "./encoder";

const scope = self as unknown as DedicatedWorkerGlobalScope;

scope.onmessage = (event: MessageEvent<Mp3EncodeRequest>) => {
  void handleMp3Request(
    event.data,
    () => loadLameEncoder(),
    (message, transfer = []) => scope.postMessage(message, transfer),
  );
};
