/// <reference lib="webworker" />
// The MP3 worker: encodes one request, then the page terminates it. LAME loads and warms up as
// soon as the worker runs, so a worker started early has it ready when the request comes.
import type { Mp3EncodeRequest } from "../shared/protocol";
import { handleMp3Request } from "./handler";
import { loadLameEncoder } from "./encoder";
import { warmUp } from "./warm-up";

const scope = self as unknown as DedicatedWorkerGlobalScope;
const encoder = loadLameEncoder().then(warmUp);
// A failed load is answered to the request, as the handler's error.
encoder.catch(() => {});

scope.onmessage = (event: MessageEvent<Mp3EncodeRequest>) => {
  void handleMp3Request(
    event.data,
    () => encoder,
    (message, transfer = []) => scope.postMessage(message, transfer),
  );
};
