// `exportItem`: the one entry through which the export loop, previews, estimates and the audio
// preview encode anything. The rule order is in dispatch.ts, the roads it routes to in roads.ts.
import { createExportItem } from "./dispatch.ts";
import { defaultRoads } from "./roads.ts";

export { createExportItem, isAudioFormat, type ExportRoad, type ExportRoads, type ProgressCallback } from "./dispatch.ts";
export { throwIfCancelled, abortError } from "./cancel.ts";
export { stillFrameTime, sequenceFrameTimes, isImageSequence, formatSeconds, sequenceEntryName } from "./frame-times.ts";

export const exportItem = createExportItem(defaultRoads);
