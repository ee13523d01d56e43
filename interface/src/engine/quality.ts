// The quality setting, read the same way by image encoders and by video bitrates.
import { SETTING_DEFAULTS, SETTING_LIMITS } from "../model/defaults.ts";
import { ENGINE_MESSAGES } from "./messages.ts";

/** The settings' quality, default 75; must be finite and from 1 to 100. */
export function qualityOf(settings: { quality?: number }): number {
  const quality = settings.quality ?? SETTING_DEFAULTS.quality;
  const { min, max } = SETTING_LIMITS.quality;
  if (typeof quality !== "number" || !Number.isFinite(quality) || quality < min || quality > max) {
    throw new Error(ENGINE_MESSAGES.quality);
  }
  return quality;
}
