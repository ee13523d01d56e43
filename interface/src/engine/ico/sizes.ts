import { DEFAULT_ICON_SIZES, ICON_SIZES } from "../../model/defaults";
import { ICO_MESSAGES } from "./messages";

/** The sizes to write: without duplicates, ascending; only the sizes of `ICON_SIZES`. */
export function iconSizesOf(settings: { iconSizes?: readonly number[] }): number[] {
  const sizes = settings.iconSizes ?? DEFAULT_ICON_SIZES;
  if (
    !Array.isArray(sizes) ||
    sizes.length === 0 ||
    !sizes.every((size) => (ICON_SIZES as readonly number[]).includes(size))
  ) {
    throw new Error(ICO_MESSAGES.sizes);
  }
  return [...new Set(sizes)].sort((a, b) => a - b);
}
