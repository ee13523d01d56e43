import { describe, expect, it, vi } from "vitest";

import { createNativeMedia, invokeNativeMedia, loadNativeFacts, SAMPLE_LIMIT } from "./client";
import { NATIVE_MEDIA_MESSAGES as M, NATIVE_MEDIA_UNAVAILABLE } from "./messages";
import type { NativeExportJob, NativePlatform } from "./plugin-records";

function shell(answer: (cmd: string, args?: Record<string, unknown>) => unknown = () => ({ available: false })) {
  const invoke = vi.fn(async (cmd: string, args?: Record<string, unknown>) => answer(cmd, args));
  const readDataUrl = vi.fn(async (_file: Blob) => "data:audio/wav;base64,UklGRg==");
  const media = createNativeMedia({ invoke, isDesktopShell: () => true, readDataUrl });
  return { invoke, readDataUrl, media };
}

const fakeFile = (size: number, name = "sample.wav") => ({ size, name }) as File;

describe("invokeNativeMedia", () => {
  it("addresses the plugin and wraps the arguments as payload, without empty fields", async () => {
    const invoke = vi.fn(async () => "ok");
    await expect(invokeNativeMedia("thumbnail", { sourceId: "s", exportId: undefined, time: 0 }, invoke)).resolves.toBe(
      "ok",
    );
    await invokeNativeMedia("cancel_export", undefined, invoke);
    expect(invoke.mock.calls).toEqual([
      ["plugin:native-media|thumbnail", { payload: { sourceId: "s", time: 0 } }],
      ["plugin:native-media|cancel_export", { payload: {} }],
    ]);
  });

  it("passes the command's plain-text failure on unchanged", async () => {
    const invoke = vi.fn(() => Promise.reject(NATIVE_MEDIA_UNAVAILABLE));
    await expect(invokeNativeMedia("pick_media", {}, invoke)).rejects.toBe(NATIVE_MEDIA_UNAVAILABLE);
  });
});

describe("nativeMedia.platform", () => {
  it("answers unavailable outside the shell without any call", async () => {
    const invoke = vi.fn();
    const media = createNativeMedia({ invoke, isDesktopShell: () => false });
    await expect(media.platform()).resolves.toEqual({ available: false });
    expect(invoke).not.toHaveBeenCalled();
  });

  it("asks get_platform once inside the shell", async () => {
    const { invoke, media } = shell();
    await expect(media.platform()).resolves.toEqual({ available: false });
    expect(invoke.mock.calls).toEqual([["plugin:native-media|get_platform", { payload: {} }]]);
  });
});

describe("the workspace's native facts", () => {
  it.each<[string, () => Promise<NativePlatform>, { available: boolean; ios: boolean; m4a: boolean }]>([
    ["the desktop", async () => ({ available: false }), { available: false, ios: false, m4a: false }],
    [
      "iOS with M4A",
      async () => ({ available: true, platform: "ios", audioFormats: ["m4a", "wav"] }),
      { available: true, ios: true, m4a: true },
    ],
    [
      "Android without a format list",
      async () => ({ available: true, platform: "android" }),
      { available: true, ios: false, m4a: false },
    ],
    [
      "a platform named ios but unavailable",
      async () => ({ available: false, platform: "ios" }),
      { available: false, ios: false, m4a: false },
    ],
    [
      "a failed query",
      () => Promise.reject("Command plugin:native-media|get_platform not allowed by ACL"),
      { available: false, ios: false, m4a: false },
    ],
    ["a null answer", async () => null as unknown as NativePlatform, { available: false, ios: false, m4a: false }],
  ])("%s", async (_name, platform, facts) => {
    await expect(loadNativeFacts(platform)).resolves.toEqual(facts);
  });
});

describe("nativeMedia.importSample", () => {
  it("refuses a sample above 30,000,000 bytes before any read", async () => {
    const { invoke, readDataUrl, media } = shell();
    await expect(media.importSample(fakeFile(SAMPLE_LIMIT + 1))).rejects.toThrow(new Error(M.sampleTooLarge));
    expect(readDataUrl).not.toHaveBeenCalled();
    expect(invoke).not.toHaveBeenCalled();
  });

  it("sends the Base64 body after the first comma with the file name, at exactly the limit", async () => {
    const { invoke, readDataUrl, media } = shell(() => ({ sourceId: "n1" }));
    readDataUrl.mockResolvedValueOnce("data:audio/wav;base64,QUJD,REVG");
    await expect(media.importSample(fakeFile(SAMPLE_LIMIT, "tone.wav"))).resolves.toEqual({ sourceId: "n1" });
    expect(invoke.mock.calls).toEqual([
      ["plugin:native-media|load_fixture", { payload: { base64: "QUJD,REVG", name: "tone.wav" } }],
    ]);
  });

  it("turns a failed read into its own sentence", async () => {
    const { invoke, readDataUrl, media } = shell();
    readDataUrl.mockRejectedValueOnce(new DOMException("gone", "NotReadableError"));
    await expect(media.importSample(fakeFile(10))).rejects.toThrow(new Error(M.sampleUnreadable));
    expect(invoke).not.toHaveBeenCalled();
  });
});

describe("nativeMedia operations", () => {
  const job: NativeExportJob = { sourceId: "s", start: 0, format: "m4a", audioBitrate: 128_000 };

  it.each<[string, (m: ReturnType<typeof shell>["media"]) => Promise<unknown>, string, Record<string, unknown>]>([
    ["pick", (m) => m.pick(), "pick_media", {}],
    ["fixture without a kind", (m) => m.fixture(), "load_fixture", {}],
    ["fixture photo", (m) => m.fixture("photo"), "load_fixture", { kind: "photo" }],
    [
      "thumbnail without an export",
      (m) => m.thumbnail("s", undefined),
      "thumbnail",
      { sourceId: "s", time: 0, lossless: false },
    ],
    [
      "thumbnail of an export",
      (m) => m.thumbnail(undefined, "e", 2.5, 320, true),
      "thumbnail",
      { exportId: "e", time: 2.5, width: 320, lossless: true },
    ],
    ["read", (m) => m.read("s"), "read_media", { sourceId: "s" }],
    ["export", (m) => m.export(job), "export_clip", { ...job }],
    ["cancel", (m) => m.cancel(), "cancel_export", {}],
    ["release", (m) => m.release("e"), "release_export", { exportId: "e" }],
    ["store", (m) => m.store("QUJD", "mp4"), "store_export", { base64: "QUJD", format: "mp4" }],
    ["preview", (m) => m.preview(undefined, "e"), "preview_media", { exportId: "e" }],
    ["share", (m) => m.share("e"), "share_export", { exportId: "e" }],
    ["shareMany", (m) => m.shareMany(["e", "f"]), "share_export", { exportIds: ["e", "f"] }],
    ["saveToPhotos", (m) => m.saveToPhotos(["e"]), "save_to_photos", { exportIds: ["e"] }],
  ])("%s", async (_name, run, command, payload) => {
    const { invoke, media } = shell(() => ({ exportId: "e", bytes: 1 }));
    await run(media);
    expect(invoke.mock.calls).toEqual([[`plugin:native-media|${command}`, { payload }]]);
  });

  it("checks a clip job before sending it, and sends a photo job unchecked", async () => {
    const { invoke, media } = shell(() => ({ exportId: "x", bytes: "2048" }));
    await expect(media.export({ ...job, format: "mp4" })).rejects.toThrow(new Error(M.width));
    expect(invoke).not.toHaveBeenCalled();
    const photo = {
      sourceId: "s",
      start: 0 as const,
      width: 17,
      height: 3,
      fit: "cover" as const,
      format: "png" as const,
      photoQuality: 0.9,
      photoLayers: [],
    };
    await expect(media.exportPhoto(photo)).resolves.toEqual({ exportId: "x", bytes: 2048 });
  });
});

describe("the default client", () => {
  it("goes through the shell bridge and asks nothing outside the shell", async () => {
    const { nativeMedia } = await import("./client");
    const g = globalThis as Record<string, unknown>;
    await expect(nativeMedia.platform()).resolves.toEqual({ available: false });
    const invoke = vi.fn(async () => ({ available: false }));
    g.__VANTREL_SHELL__ = true;
    g.__VANTREL_INTERNALS__ = { invoke };
    try {
      await expect(nativeMedia.platform()).resolves.toEqual({ available: false });
      await expect(invokeNativeMedia("get_platform")).resolves.toEqual({ available: false });
    } finally {
      delete g.__VANTREL_SHELL__;
      delete g.__VANTREL_INTERNALS__;
    }
    expect(invoke.mock.calls.map((c) => (c as unknown[]).slice(0, 2))).toEqual([
      ["plugin:native-media|get_platform", { payload: {} }],
      ["plugin:native-media|get_platform", { payload: {} }],
    ]);
  });
});
