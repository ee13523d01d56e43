// The AVIF encoder's compiled module, fetched from the application's own files. The strips of
// one picture share one compiled module: WebKitGTK 2.50 optimises a module's hot functions once
// for all its instances, while four separately compiled copies each paid for it again (4 × 3 MP
// strips: 5.8 s of processor time and 2.5 s of waiting with their own copies, 3.9 s and 1.4 s
// with one shared; one whole 12 MP encode 3.0 s and 1.9 s, on a machine loaded about 12).
import avifEncUrl from "@jsquash/avif/codec/enc/avif_enc.wasm?url";
import { compileModule } from "../../compile-module";
import { CODEC_MESSAGES } from "./messages";

export const compileAvifEncoder = (fetchFile: typeof fetch = fetch): Promise<WebAssembly.Module> =>
  compileModule(avifEncUrl, fetchFile, CODEC_MESSAGES.couldNotLoad);
