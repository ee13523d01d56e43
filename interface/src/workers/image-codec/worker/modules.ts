// The compiled codec modules, fetched from the application's own files. Vite emits the
// single-thread builds as separate assets, so they are embedded with the interface.
import webpEncUrl from "@jsquash/webp/codec/enc/webp_enc.wasm?url";
import webpEncSimdUrl from "@jsquash/webp/codec/enc/webp_enc_simd.wasm?url";
import webpDecUrl from "@jsquash/webp/codec/dec/webp_dec.wasm?url";
import avifEncUrl from "@jsquash/avif/codec/enc/avif_enc.wasm?url";
import avifDecUrl from "@jsquash/avif/codec/dec/avif_dec.wasm?url";
import { CODEC_MESSAGES } from "../shared/messages";
import { compileModule } from "../../compile-module";
import type { CodecModules } from "./handler";

// A minimal module using one SIMD instruction: valid only where WebAssembly SIMD is supported.
const SIMD_PROBE = new Uint8Array([
  0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 98, 11,
]);
const simd = () => WebAssembly.validate(SIMD_PROBE);

type Factory<M> = (options: Record<string, unknown>) => Promise<M>;

async function instantiate<M>(
  factory: Promise<{ default: unknown }>,
  url: string,
  fetchFile: typeof fetch,
): Promise<M> {
  const [module, glue] = await Promise.all([
    compileModule(url, fetchFile, CODEC_MESSAGES.couldNotLoad),
    factory.catch(() => Promise.reject(new Error(CODEC_MESSAGES.couldNotLoad))),
  ]);
  // A failed instantiation rejects here rather than leaving the module's start-up waiting.
  return new Promise<M>((resolve, reject) => {
    (glue.default as Factory<M>)({
      noInitialRun: true,
      instantiateWasm(
        imports: WebAssembly.Imports,
        receive: (instance: WebAssembly.Instance, module: WebAssembly.Module) => void,
      ) {
        WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module), reject);
        return {};
      },
    }).then(resolve, reject);
  });
}

export function codecModules(fetchFile: typeof fetch = fetch): CodecModules {
  return {
    async webpEncoder() {
      if (simd()) return instantiate(import("@jsquash/webp/codec/enc/webp_enc_simd.js"), webpEncSimdUrl, fetchFile);
      return instantiate(import("@jsquash/webp/codec/enc/webp_enc.js"), webpEncUrl, fetchFile);
    },
    avifEncoder: () => instantiate(import("@jsquash/avif/codec/enc/avif_enc.js"), avifEncUrl, fetchFile),
    webpDecoder: () => instantiate(import("@jsquash/webp/codec/dec/webp_dec.js"), webpDecUrl, fetchFile),
    avifDecoder: () => instantiate(import("@jsquash/avif/codec/dec/avif_dec.js"), avifDecUrl, fetchFile),
  };
}
