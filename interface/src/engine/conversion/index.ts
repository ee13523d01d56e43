export {
  exportConversion,
  makeConversionRoad,
  conversionJobFor,
  cancelOnAbort,
  type ConversionSizing,
} from "./road.ts";
export { convertWithToolkit, type ConversionHook, type Progress } from "./convert.ts";
export { validateConversionJob } from "./job.ts";
export { CONVERSION_LIMITS } from "./meta.ts";
export { CONVERSION_MESSAGES, cannotExportTracks, durationMismatch, plainNumber } from "./messages.ts";
