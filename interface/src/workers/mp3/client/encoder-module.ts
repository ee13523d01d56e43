// LAME compiled once per page and handed to each job's new worker. JavaScriptCore keeps a
// module's compiled and tiered-up code with the module, so a worker that instantiates a module
// another worker has used runs at full speed from its first block: in WebKitGTK 2.50 a new
// worker was ready for its request in 13 ms instead of 60 ms (fetching, compiling and warming
// up its own), and the first block came 60 ms sooner. The job's data still lives and dies with
// its worker.
import lameUrl from "wasm-media-encoders/wasm/mp3?url";
import { compileModule } from "../../compile-module";
import { MP3_WORKER_MESSAGES } from "../shared/messages";

let compiled: Promise<WebAssembly.Module> | undefined;

/** The compiled LAME module; a failed fetch or compile is tried again by the next call. */
export function lameModule(fetchFile: typeof fetch = fetch): Promise<WebAssembly.Module> {
  compiled ??= compileModule(lameUrl, fetchFile, MP3_WORKER_MESSAGES.couldNotLoad).catch((error: unknown) => {
    compiled = undefined;
    throw error;
  });
  return compiled;
}
