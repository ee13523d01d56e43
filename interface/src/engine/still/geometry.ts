import type { Fit } from "../../model/formats";

export interface Placement {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** Where a w × h picture is drawn, centred, in a W × H frame for a fit and a zoom. */
export function placePicture(
  frameWidth: number,
  frameHeight: number,
  width: number,
  height: number,
  fit: Fit,
  zoom = 1,
): Placement {
  let drawnWidth: number;
  let drawnHeight: number;
  if (fit === "fill") {
    drawnWidth = frameWidth * zoom;
    drawnHeight = frameHeight * zoom;
  } else {
    const scale =
      fit === "cover"
        ? Math.max(frameWidth / width, frameHeight / height)
        : Math.min(frameWidth / width, frameHeight / height);
    drawnWidth = width * scale * zoom;
    drawnHeight = height * scale * zoom;
  }
  return {
    x: (frameWidth - drawnWidth) / 2,
    y: (frameHeight - drawnHeight) / 2,
    width: drawnWidth,
    height: drawnHeight,
  };
}

/** The height that keeps the item's proportions at a given width. */
export function proportionalHeight(width: number, itemWidth: number, itemHeight: number): number {
  return Math.max(1, Math.round((width * itemHeight) / Math.max(1, itemWidth)));
}
