// What the previews give the rest of the workspace: each export job prepared as the preview
// prepares its copy (a still that becomes video lasts its hold or the default image duration),
// the comparison's position commit before a still frame is exported, and the batch estimates'
// roads over the engine.
import { estimateOutputSize } from "../../engine/estimates";
import { imageSecondsOf } from "../../model/image-duration";
import type { MediaItem } from "../../model/media-item";
import type { EstimateRoads } from "../export/estimates";
import { becomesVideo, jobPreparer, type ExportRoads, type JobContext } from "../export/export-run";
import { commitPreviewPosition } from "./commit";

/** The default image duration of a workspace whose sequence settings are not given. */
export const DEFAULT_IMAGE_SECONDS = 1;

type PrepareJob = NonNullable<ExportRoads["prepareJob"]>;

export function previewExportRoads(
  context: JobContext,
): Required<Pick<ExportRoads, "prepareJob" | "commitPreviewPosition">> {
  return { prepareJob: jobPreparer(context), commitPreviewPosition };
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
