// Page-side checks of the assistant's on-device work with the real engine: pictures built byte
// by byte, made into PNG files and items, then edited in the worker or tested against a size
// limit with the real encoders.
import { newItem, stillSettings } from "../../../model/defaults";
import type { ItemSettings, MediaItem } from "../../../model/media-item";
import { encodePng } from "../../../engine/still/png";
import { decodeToCanvas } from "../../../engine/still";
import { applyLocalPixelEdit } from "../apply-edit";
import { browserSizeTestDeps } from "../../size-targets/browser-deps";
import { testSizeTarget, type SettingsRequest, type SizeTestDeps } from "../../size-targets/size-test";
import { runSizeTargets } from "../../size-targets/run";

export type PictureName = "product" | "border" | "flat" | "busy" | "noise" | "transparent";

function rgbaOf(name: PictureName, width: number, height: number): Uint8ClampedArray {
  const rgba = new Uint8ClampedArray(width * height * 4);
  let seed = 11;
  const random = () => ((seed = (Math.imul(seed, 1103515245) + 12345) >>> 0) >>> 16) & 255;
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) {
      const i = (y * width + x) * 4;
      let rgb = [255, 255, 255];
      const inBox = x > width / 4 && x < (3 * width) / 4 && y > height / 4 && y < (3 * height) / 4;
      if (name === "product" && inBox) rgb = [180, 40, 30];
      if (name === "border" && x > width / 3 && y > height / 3 && y < (2 * height) / 3) rgb = [20, 60, 160];
      if (name === "flat") rgb = [90, 140, 200];
      if (name === "busy" || name === "noise" || name === "transparent") rgb = [random(), random(), random()];
      if (name === "busy" && x === 0 && y === 0) rgb = [0, 0, 0];
      rgba.set([...rgb, name === "transparent" && x < 4 && y < 4 ? 0 : 255], i);
    }
  return rgba;
}

/** An image item of PNG bytes made from RGBA pixels. */
async function pngItem(name: string, rgba: Uint8ClampedArray, width: number, height: number): Promise<MediaItem> {
  const file = new File([await encodePng(rgba, width, height)], `${name}.png`, { type: "image/png" });
  return newItem({
    id: name,
    name: file.name,
    file,
    kind: "image",
    inputFormat: "PNG",
    width,
    height,
    duration: 0,
    audio: false,
    settings: stillSettings("png", width),
  });
}

export const pictureItem = (name: PictureName, width: number, height: number) =>
  pngItem(name, rgbaOf(name, width, height), width, height);

async function alphaOf(file: File): Promise<{ width: number; height: number; alpha: number[] }> {
  const canvas = await decodeToCanvas(file);
  const { data } = canvas.getContext("2d")!.getImageData(0, 0, canvas.width, canvas.height);
  const at = (x: number, y: number) => data[(y * canvas.width + x) * 4 + 3]!;
  const w = canvas.width - 1;
  const h = canvas.height - 1;
  // corners, the centre, the middle of the right border
  return {
    width: canvas.width,
    height: canvas.height,
    alpha: [at(0, 0), at(w, 0), at(0, h), at(w, h), at(w >> 1, h >> 1), at(w, h >> 1)],
  };
}

/** Edits a built picture in the worker; answers the new file's name, type and alphas, or the error. */
export async function editPicture(name: PictureName, kind: "enhance" | "cutout", width = 64, height = 48) {
  const item = await pictureItem(name, width, height);
  const progress: number[] = [];
  try {
    const file = await applyLocalPixelEdit(item, kind, { onProgress: (f) => progress.push(f) });
    return { name: file.name, type: file.type, ...(await alphaOf(file)), progress: progress.at(-1) };
  } catch (error) {
    return { error: `${(error as Error).name}: ${(error as Error).message}` };
  }
}

/** The lighting curve on a few grey levels, read back from the edited PNG. */
export async function enhanceLevels(): Promise<number[]> {
  const levels = [0, 32, 64, 128, 192, 255];
  const rgba = new Uint8ClampedArray(levels.flatMap((v) => [v, v, v, 255]));
  const item = await pngItem("levels", rgba, levels.length, 1);
  const edited = await decodeToCanvas(await applyLocalPixelEdit(item, "enhance"));
  const data = edited.getContext("2d")!.getImageData(0, 0, levels.length, 1).data;
  return levels.map((_, i) => data[i * 4]!);
}

/**
 * A size test with the real encoders; `target` "first" is the size of the first encode, found
 * by a run without limit at quality 95. Answers the test's result with every encode's size, or
 * the error.
 */
export async function sizeTest(
  name: PictureName,
  width: number,
  height: number,
  request: Omit<SettingsRequest, "kind" | "target"> & { target?: number | "first" },
  settings: Partial<ItemSettings> = {},
) {
  const item = await pictureItem(name, width, height);
  item.settings = { ...item.settings, ...settings };
  // Byte counts in ladder order, highest quality first: ladder steps may run at once and finish
  // in any order.
  const steps: { quality: number; bytes: number }[] = [];
  const ladderOrder = () => steps.toSorted((a, b) => b.quality - a.quality).map((step) => step.bytes);
  const deps: SizeTestDeps<HTMLCanvasElement> = {
    ...browserSizeTestDeps,
    encode: async (...args) => {
      const bytes = await browserSizeTestDeps.encode(...args);
      steps.push({ quality: args[2], bytes });
      return bytes;
    },
  };
  let target = request.target;
  if (target === "first") {
    const format = request.patch.format ?? "jpg";
    const probe = await testSizeTarget(item, { kind: "settings", patch: { format } }, new AbortController().signal, {
      ...browserSizeTestDeps,
      encoderQuality: (s) => browserSizeTestDeps.encoderQuality({ ...s, quality: 95 }),
    });
    target = probe.bytes;
  }
  try {
    const tested = await testSizeTarget(
      item,
      { kind: "settings", patch: request.patch, target },
      new AbortController().signal,
      deps,
    );
    return { ...tested, encodes: ladderOrder() };
  } catch (error) {
    return { error: (error as Error).message, encodes: ladderOrder(), target };
  }
}

/**
 * A batch run over two built photos with the real encoders, where `race` happens while the
 * second photo encodes: "settings" changes the first photo's quality, "selection" drops the
 * second photo from the panel's items.
 */
export async function racedRun(race: "settings" | "selection") {
  const items = [await pictureItem("noise", 160, 120), await pictureItem("product", 160, 120)];
  items[1]!.id = "second";
  let scope = items.map((item) => item.id);
  let encodes = 0;
  const deps: SizeTestDeps<HTMLCanvasElement> = {
    ...browserSizeTestDeps,
    encode: async (frame, ...rest) => {
      const bytes = await browserSizeTestDeps.encode(frame, ...rest);
      if (encodes++ === 1) {
        if (race === "settings") items[0]!.settings = { ...items[0]!.settings, quality: 40 };
        else scope = [items[0]!.id];
      }
      return bytes;
    },
  };
  const outcome = await runSizeTargets(
    items,
    { kind: "settings", patch: {}, target: 1_000_000 },
    {
      batch: true,
      signal: new AbortController().signal,
      log: () => {},
      setStatus: () => {},
      scopeKey: () => [...scope].sort().join(","),
    },
    deps,
  );
  return {
    applied: outcome.applied.map((record) => record.source.id),
    problems: outcome.problems,
    message: outcome.message,
    summary: outcome.summary,
  };
}
