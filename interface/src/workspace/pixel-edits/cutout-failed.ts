import { PIXEL_EDIT_TEXTS } from "./messages";

/** A cutout that could not separate subject from background; the run offers the generative edit. */
export class CutoutFailed extends Error {
  constructor() {
    super(PIXEL_EDIT_TEXTS.cutoutFailed);
    this.name = "CutoutFailed";
  }
}

/** The share of background pixels a usable cutout stays within (exclusive of neither bound). */
export const CUTOUT_BOUNDS = { least: 0.02, most: 0.98 } as const;

/** Raises `CutoutFailed` when fewer than 2 % or more than 98 % of the pixels became background. */
export function checkCutoutCoverage(background: number, pixels: number): void {
  if (background < CUTOUT_BOUNDS.least * pixels || background > CUTOUT_BOUNDS.most * pixels) throw new CutoutFailed();
}
