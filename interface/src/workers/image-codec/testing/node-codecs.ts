// The application's own AVIF encoder and decoder modules, loaded in Node for the tests.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);

export type NodeAvifEncoder = { encode(data: Uint8Array, width: number, height: number, options: object): Uint8Array };
export type NodeAvifDecoder = {
  decode(data: ArrayBuffer, bitDepth: number): { width: number; height: number; data: Uint8ClampedArray };
};

async function load<M>(glue: string, wasm: string): Promise<M> {
  const factory = (await import(/* @vite-ignore */ glue)).default;
  const module = await WebAssembly.compile(readFileSync(require.resolve(wasm)));
  return factory({
    noInitialRun: true,
    instantiateWasm(imports: WebAssembly.Imports, receive: (i: WebAssembly.Instance, m: WebAssembly.Module) => void) {
      WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module));
      return {};
    },
  });
}

export const nodeAvifEncoder = () =>
  load<NodeAvifEncoder>("@jsquash/avif/codec/enc/avif_enc.js", "@jsquash/avif/codec/enc/avif_enc.wasm");
export const nodeAvifDecoder = () =>
  load<NodeAvifDecoder>("@jsquash/avif/codec/dec/avif_dec.js", "@jsquash/avif/codec/dec/avif_dec.wasm");

/** Bands of four colours from top to bottom with a gradient across; opaque unless asked. */
export function bandedPicture(width: number, height: number, alpha = 255): Uint8Array {
  const bands = [
    [220, 40, 40],
    [40, 200, 60],
    [40, 60, 220],
    [230, 210, 40],
  ];
  const pixels = new Uint8Array(width * height * 4);
  for (let y = 0; y < height; y++) {
    const band = bands[Math.floor((y * bands.length) / height)]!;
    for (let x = 0; x < width; x++)
      pixels.set([band[0]! * (0.6 + (0.4 * x) / width), band[1]!, band[2]!, alpha], (y * width + x) * 4);
  }
  return pixels;
}
