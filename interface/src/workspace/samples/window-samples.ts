// The sample picker as the window has it: the shipped samples' groups, and each one loaded
// through the bounded download from the page's own origin.
import { loadSample, type DownloadLinkedMedia } from "./load-sample";
import { sampleGroups } from "./sample-groups";

export function windowSamples(download: DownloadLinkedMedia) {
  return {
    groups: sampleGroups,
    load: (id: string, room: number) => loadSample(id, room, { download, base: location.href }),
  };
}
