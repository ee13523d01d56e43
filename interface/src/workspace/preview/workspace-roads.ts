// What the previews give the rest of the workspace: each export job prepared as the preview
// prepares its copy (a still that becomes video lasts its hold or the default image duration),
// the comparison's position commit before a still frame is exported, and the batch estimates'
// roads over the engine.
import { estimateOutputSize } from "../../engine/estimates";
import { imageSecondsOf } from "../../model/image-duration";
import type { MediaItem } from "../../model/media-item";
import type { EstimateRoads } from "../export/estimates";
import { becomesVideo, jobPreparer, type ExportRoads } from "../export/export-run";
import { selectedItems, type WorkspaceState } from "../state";
import { commitPreviewPosition } from "./commit";

/** The default image duration of a workspace whose sequence settings are not given. */
export const DEFAULT_IMAGE_SECONDS = 1;

type PrepareJob = NonNullable<ExportRoads["prepareJob"]>;

export function previewExportRoads(
  state: WorkspaceState,
  defaultImageSeconds: () => number = () => DEFAULT_IMAGE_SECONDS,
): Required<Pick<ExportRoads, "prepareJob" | "commitPreviewPosition">> {
  const prepareJob = jobPreparer({
    defaultImageSeconds,
    // The batch's shared layers join in here once the layers editor keeps them.
    sharedLayers: () => [],
    manySelected: () => selectedItems(state).length > 1,
    effectiveLayers: (item, shared) => [...(item.settings.layers ?? []), ...shared],
  });
  return { prepareJob, commitPreviewPosition };
}

export function previewEstimateRoads(
  prepareJob: PrepareJob,
  defaultImageSeconds: () => number = () => DEFAULT_IMAGE_SECONDS,
): EstimateRoads {
  return {
    estimateOutputSize,
    renderPreview: async (item, settings, position, signal) => {
      const job = prepareJob(item, settings);
      return (await import("../../engine/preview")).renderPreview(job.item, job.settings, position, signal);
    },
    holdOf: (item: MediaItem) =>
      becomesVideo(item, item.settings) ? imageSecondsOf(item, defaultImageSeconds()) : undefined,
  };
}
