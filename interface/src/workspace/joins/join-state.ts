// What the workspace keeps for a batch that leaves as one joined or combined file.
import type { ItemSettings, OutputBackground } from "../../model/media-item";
import type { JoinResize } from "../../engine/joins/index.ts";

export interface SequenceSettings {
  /** Default seconds of a still image (also for single stills made into video). */
  seconds: number;
  /** Background and frame rate of a combined slideshow. */
  background: string;
  transparent: boolean;
  fps: number;
}

export interface JoinState {
  /** The user chose "Join into one file". */
  chosen: boolean;
  /** The user chose "Individual files" for a selection of images. */
  individualImages: boolean;
  /** The Output type chosen for a joined output. */
  formatChoice?: string;
  /** The kept part of the joined timeline; no `end` follows the total. */
  trim: { start: number; end?: number };
  /** `gifFps`, `gifColors`, `gifLoop`, `gifRepeat` of a joined GIF. */
  gif: Partial<ItemSettings>;
  videoResize?: JoinResize;
  gifResize?: JoinResize;
  aspectLock: boolean;
  background?: OutputBackground;
  sequence: SequenceSettings;
  /** Preview position on the joined timeline. */
  position: number;
  /** Exact size of the last single export, valid while its key is unchanged. */
  lastExport?: { key: string; bytes: number };
  /** Progress of the single output's export. */
  progress: number;
  /** The prepared sound comparison, valid for one key; its output doubles as the export. */
  comparison?: { key: string; result: { blob: Blob; bytes: number }; urls: { original: string; output: string } };
  /** Present only while a comparison is prepared. */
  comparisonProgress?: number;
  comparisonError?: string;
  /** The combined slideshow encoded in the background for its exact size. */
  combinedPreview?: { key: string; blob: Blob; bytes: number };
}

export function initialJoinState(): JoinState {
  return {
    chosen: false,
    individualImages: false,
    trim: { start: 0 },
    gif: {},
    aspectLock: true,
    sequence: { seconds: 1, background: "#ffffff", transparent: false, fps: 24 },
    position: 0,
    progress: 0,
  };
}
