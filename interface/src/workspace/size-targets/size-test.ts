// One size-target test: the item's output frame rendered once and encoded down the quality
// ladder until an encode is strictly smaller than the limit; only the measured result counts.
import { isCanvasFormat, type CanvasFormat } from "../../model/formats";
import type { ItemSettings, MediaItem } from "../../model/media-item";
import type { EditRequest } from "../assistant/edit-request";
import { SIZE_TARGET_TEXTS as T } from "./messages";

export type SettingsRequest = Extract<EditRequest, { kind: "settings" }>;

/** Qualities tried under a limit, highest first. */
export const QUALITY_LADDER = [95, 85, 75, 60, 45, 25, 1] as const;

/** The quality of settings that name none. */
const DEFAULT_QUALITY = 75;

export interface TestedPatch {
  /** The request's patch, plus the chosen format (a limit without one) and the accepted quality (lossy formats). */
  patch: Partial<ItemSettings>;
  bytes: number;
  target?: number;
  width: number;
  height: number;
  format: CanvasFormat;
}

/** A rendered output frame as the encoder takes it. */
export interface TestFrame {
  width: number;
  height: number;
}

/** What a test draws and encodes with; `browserSizeTestDeps` (browser-deps.ts) holds the engine's. */
export interface SizeTestDeps<F extends TestFrame = TestFrame> {
  /** Whether any pixel of the item's source frame at time 0 has alpha below 255. */
  hasTransparency(item: MediaItem): Promise<boolean>;
  /** The output frame at time 0 with these settings. */
  renderFrame(item: MediaItem, settings: ItemSettings): Promise<F>;
  /** The encoded byte count of the frame; `quality` is the encoder's, 0 to 1. */
  encode(frame: F, format: CanvasFormat, quality: number, lossless: boolean, signal: AbortSignal): Promise<number>;
  /** The encoder quality of settings at a quality (the still road's rule). */
  encoderQuality(settings: ItemSettings): number;
  /**
   * How many encodes of the frame may run at once (default 1, one after another). Encodes start
   * in ladder order and the result is still the first quality on the ladder that fits: a lower
   * quality that finishes early waits until every higher one is known to have missed.
   */
  encodeSlots?(frame: F, format: CanvasFormat): number;
  release?(frame: F): void;
}

function throwIfAborted(signal: AbortSignal) {
  if (signal.aborted) throw signal.reason;
}

export async function testSizeTarget<F extends TestFrame>(
  item: MediaItem,
  request: SettingsRequest,
  signal: AbortSignal,
  deps: SizeTestDeps<F>,
): Promise<TestedPatch> {
  const target = request.target;
  if (target !== undefined && !(target >= 1)) throw new Error(T.positiveLimit);
  const patch: Partial<ItemSettings> = { ...request.patch };
  if (patch.format === undefined && target !== undefined) {
    patch.format = (await deps.hasTransparency(item)) ? "webp" : "jpg";
    throwIfAborted(signal);
  }
  const settings: ItemSettings = { ...item.settings, ...patch };
  const format = settings.format;
  if (!isCanvasFormat(format)) throw new Error(T.stillFormat);

  const frame = await deps.renderFrame(item, settings);
  // Encodes still running when the result is known (or the test fails) are abandoned.
  const abandon = new AbortController();
  const forward = () => abandon.abort(signal.reason);
  signal.addEventListener("abort", forward, { once: true });
  try {
    const lossless = format === "webp" && settings.webpLossless === true;
    const lossy = format !== "png" && !lossless;
    const qualities = target !== undefined && lossy ? QUALITY_LADDER : [settings.quality ?? DEFAULT_QUALITY];
    const slots = Math.max(1, Math.floor(deps.encodeSlots?.(frame, format) ?? 1));
    const encodes: Promise<number>[] = [];
    const startUpTo = (count: number) => {
      while (encodes.length < Math.min(count, qualities.length)) {
        const quality = qualities[encodes.length]!;
        const encode = deps.encode(
          frame,
          format,
          deps.encoderQuality({ ...settings, quality }),
          lossless,
          abandon.signal,
        );
        // A failure counts only when its turn on the ladder comes; until then it is held here.
        encode.catch(() => {});
        encodes.push(encode);
      }
    };
    for (const [index, quality] of qualities.entries()) {
      throwIfAborted(signal);
      startUpTo(index + slots);
      const bytes = await encodes[index]!;
      throwIfAborted(signal);
      if (target === undefined || bytes < target) {
        return {
          patch: lossy ? { ...patch, quality } : patch,
          bytes,
          target,
          width: frame.width,
          height: frame.height,
          format,
        };
      }
    }
    throw new Error(T.missedLimit);
  } finally {
    signal.removeEventListener("abort", forward);
    abandon.abort(new DOMException("Size test finished", "AbortError"));
    deps.release?.(frame);
  }
}
