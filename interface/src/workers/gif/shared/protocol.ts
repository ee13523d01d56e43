// Messages between the page and its GIF worker. One worker holds one GIF source.
import type { GifFacts } from "./composer";

export type GifRequest =
  | { op: "open"; bytes: ArrayBuffer; exactTiming: boolean }
  /**
   * Compose the frame `index` for the surface `lane` (one per canvas); a later draw request of
   * the same lane supersedes this one, requests of other lanes wait their turn.
   */
  | { op: "draw"; id: number; index: number; lane: number };

export type GifReply =
  | { op: "opened"; facts: GifFacts }
  /** Opening failed (no id), or composing the draw `id` did. */
  | { op: "failed"; id?: number; message: string }
  | { op: "frame"; id: number; index: number; pixels: ArrayBuffer }
  | { op: "superseded"; id: number };
