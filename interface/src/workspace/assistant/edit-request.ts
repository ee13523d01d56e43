// One interpreted assistant request; `kind` decides which other keys it has.
import type { OutputFormat } from "../../model/formats.ts";
import type { ResizeMode } from "../../model/media-item.ts";

export interface SettingsRequestPatch {
  format?: OutputFormat;
  resizeMode?: ResizeMode;
  width?: number;
}

export type EditRequest =
  /** Export settings of images, optionally so that each encoded image stays under `target` bytes. */
  | { kind: "settings"; patch: SettingsRequestPatch; target?: number }
  /** The single selected video or animated GIF becomes a captioned GIF meme. */
  | { kind: "meme"; captions: string[] }
  /** Local lighting boost of each selected image. */
  | { kind: "enhance" }
  /** Local removal of a solid background from each selected image. */
  | { kind: "cutout" }
  /** A generative edit that needs the image-edit service. */
  | { kind: "premium" }
  /** A framing command for the single GIF output, kept so that it can be replayed. */
  | { kind: "gif"; command: string }
  | { kind: "unknown" };

export type EditRequestKind = EditRequest["kind"];
