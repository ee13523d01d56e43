// `exportItem`: the one entry through which the export loop, previews, estimates and the audio
// preview encode anything. The rule order is in dispatch.ts, the roads it routes to in road-table.ts.
import { createExportItem } from "./dispatch.ts";
import { defaultRoads } from "./road-table.ts";

export { createExportItem, type DispatchRoads, type ExportRoad, type ProgressCallback } from "./dispatch.ts";
export { throwIfCancelled, abortError } from "./cancel.ts";

export const exportItem = createExportItem(defaultRoads);
