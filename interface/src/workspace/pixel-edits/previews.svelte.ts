// The offered edited previews of one workspace: made by a pixel-edit run, shown one at a time,
// kept as new items or discarded. Their object URLs belong here until then.
import type { MediaItem } from "../../model/media-item";
import type { RunHooks } from "../assistant/run-records";
import { keepLabel, keepPreviews } from "./keep";
import { PIXEL_EDIT_TEXTS as T } from "./messages";
import { runPixelEdit, type EditedPreview, type PixelEditSeams } from "./run";

export interface PreviewContext extends RunHooks {
  items: MediaItem[];
}

export class EditedPreviews {
  list = $state<EditedPreview[]>([]);
  index = $state(0);
  message = $state("");
  announcement = $state("");
  busy = $state(false);
  /** The fraction done of the image being edited, while a run works. */
  progress = $state<number | undefined>();

  constructor(
    private readonly onKeep: (files: File[]) => Promise<ReadonlySet<File>>,
    private readonly seams: PixelEditSeams = {},
    private readonly revoke: (url: string) => void = (url) => URL.revokeObjectURL(url),
  ) {}

  /** The preview on show, or none. */
  get shown(): EditedPreview | undefined {
    return this.list[this.index];
  }

  /** A lighting or cutout request: earlier previews go, the new ones are offered. */
  run = async (request: { kind: "enhance" | "cutout" }, context: PreviewContext) => {
    this.discard();
    this.progress = 0;
    const hooks = {
      ...context,
      onProgress: (fraction: number) => {
        this.progress = fraction;
        context.onProgress?.(fraction);
      },
    };
    const outcome = await runPixelEdit(context.items, request.kind, hooks, this.seams).finally(
      () => (this.progress = undefined),
    );
    this.list = outcome.previews;
    this.index = 0;
    this.message = outcome.message;
    this.announcement = outcome.announcement;
    return { message: outcome.message || undefined, problems: outcome.problems, offer: outcome.offer };
  };

  show(index: number) {
    if (index >= 0 && index < this.list.length) this.index = index;
  }

  keep = async () => {
    if (this.busy || this.list.length === 0) return;
    this.busy = true;
    try {
      const outcome = await keepPreviews(this.list, this.onKeep, this.revoke);
      this.list = outcome.remaining;
      this.index = 0;
      this.message = outcome.message;
      this.announcement = outcome.announcement;
    } finally {
      this.busy = false;
    }
  };

  /** Revokes every preview's URL and empties the list. */
  discard = () => {
    if (this.list.length === 0 && this.message === "" && this.announcement === "") return;
    for (const preview of this.list) this.revoke(preview.url);
    this.list = [];
    this.index = 0;
    this.message = "";
    this.announcement = "";
  };

  texts(batch: boolean) {
    return { keep: keepLabel(batch, this.list.length), discard: T.discard, pick: T.pickPreview };
  }
}
