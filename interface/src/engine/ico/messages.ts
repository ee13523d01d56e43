export const ICO_MESSAGES = {
  sizes: "Choose icon sizes from 16–256 pixels.",
  encodeFailed: "Icon image encoding failed.",
  invalidDirectory: "Invalid ICO directory.",
  invalidPayload: "Invalid ICO payload.",
} as const;
