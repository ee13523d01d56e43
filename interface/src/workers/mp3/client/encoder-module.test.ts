import { describe, expect, it, vi } from "vitest";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { MP3_WORKER_MESSAGES } from "../shared/messages";
import { lameModule } from "./encoder-module";

const lame = readFileSync(createRequire(import.meta.url).resolve("wasm-media-encoders/wasm/mp3"));

describe("lameModule", () => {
  it("compiles LAME once for the page, after trying again when a load failed", async () => {
    const offline = vi.fn(async () => Promise.reject(new TypeError("Load failed")));
    await expect(lameModule(offline as unknown as typeof fetch)).rejects.toThrow(MP3_WORKER_MESSAGES.couldNotLoad);

    const online = vi.fn(async () => new Response(lame));
    const module = await lameModule(online as unknown as typeof fetch);
    expect(WebAssembly.Module.exports(module).length).toBeGreaterThan(0);
    expect(await lameModule(online as unknown as typeof fetch)).toBe(module);
    expect(online).toHaveBeenCalledTimes(1);
  });
});
