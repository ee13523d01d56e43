// The LAME encoder (wasm-media-encoders' WebAssembly build of LAME 3.100), compiled from the
// module file that the build emits among the application's own files.
import { createEncoder } from "wasm-media-encoders";
import lameUrl from "wasm-media-encoders/wasm/mp3?url";
import { MP3_WORKER_MESSAGES } from "../shared/messages";
import { compileModule } from "../../compile-module";
import type { LameEncoder } from "./handler";

/** The encoder over `compiled`, the page's module, or else over the module fetched and compiled here. */
export async function loadLameEncoder(
  fetchFile: typeof fetch = fetch,
  compiled?: WebAssembly.Module,
): Promise<LameEncoder> {
  const module = compiled ?? (await compileModule(lameUrl, fetchFile, MP3_WORKER_MESSAGES.couldNotLoad));
  const encoder = await createEncoder("audio/mpeg", module);
  return {
    // The module checks the values itself and fails with its own sentence.
    configure: (options) => encoder.configure(options as Parameters<typeof encoder.configure>[0]),
    encode: (samples) => encoder.encode(samples),
    finalize: () => encoder.finalize(),
  };
}
