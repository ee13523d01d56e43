/// <reference lib="webworker" />
// The MP3 worker: encodes one request, then the page terminates it. LAME loads and warms up at
// the first message: the page's compiled module, posted as soon as the worker starts, or else
// the request itself, for which the worker fetches and compiles LAME on its own.
import type { Mp3EncodeRequest, Mp3EncoderModule } from "../shared/protocol";
import { handleMp3Request, type LameEncoder } from "./handler";
import { loadLameEncoder } from "./encoder";
import { warmUp } from "./warm-up";

const scope = self as unknown as DedicatedWorkerGlobalScope;
let encoder: Promise<LameEncoder> | undefined;

function load(module?: WebAssembly.Module): Promise<LameEncoder> {
  encoder ??= loadLameEncoder(fetch, module).then(warmUp);
  // A failed load is answered to the request, as the handler's error.
  encoder.catch(() => {});
  return encoder;
}

scope.onmessage = (event: MessageEvent<Mp3EncodeRequest | Mp3EncoderModule>) => {
  if ("module" in event.data) {
    void load(event.data.module);
    return;
  }
  void handleMp3Request(
    event.data,
    () => load(),
    (message, transfer = []) => scope.postMessage(message, transfer),
  );
};
