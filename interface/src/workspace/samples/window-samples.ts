// The sample picker as the window has it: the shipped samples' groups, and each one loaded
// through the bounded download from the page's own origin.
import { downloadLinkedMedia } from "../add/linked-media";
import { loadSample } from "./load-sample";
import { sampleGroups } from "./sample-groups";

export const windowSamples = {
  groups: sampleGroups,
  load: (id: string, room: number) => loadSample(id, room, { download: downloadLinkedMedia, base: location.href }),
};
