// Where finished exports go, and the savers the export loop prepares before a run. A saver
// captures the planned names, the destination and the conflict policy of the moment it was
// prepared, so later changes never alter a run that has started.

import { planExportNames, type Naming } from "./naming";
import {
  saveExports,
  type ConflictPolicy,
  type Destination,
  type Invoke,
  type SavableItem,
  type SaveSeams,
} from "./save";
import { saveTexts } from "./save-texts";

export type Saver<T extends SavableItem = SavableItem> = (finished: readonly T[]) => Promise<string>;

interface Selection {
  token: string;
  label: string;
}

function isSelection(value: unknown): value is Selection {
  return (
    typeof value === "object" &&
    value !== null &&
    typeof (value as Selection).token === "string" &&
    typeof (value as Selection).label === "string"
  );
}

/** Asks the shell for a folder; null when the user cancelled. A failure is passed on. */
export async function pickExportDestination(invoke: Invoke, inShell: boolean): Promise<Destination | null> {
  if (!inShell) return null;
  const answer = await invoke("pick_export_directory");
  if (answer === null || answer === undefined) return null;
  if (!isSelection(answer)) throw new Error("Unexpected folder selection");
  return { kind: "desktop", token: answer.token, label: answer.label };
}

/** The label of the download choice: one file, or a ZIP for several items on the save panel. */
export function downloadLabel(itemCount: number): string {
  return itemCount > 1 ? saveTexts.downloadZip : saveTexts.downloadFile;
}

export function destinationText(destination: Destination, itemCount: number): string {
  return destination.kind === "download" ? downloadLabel(itemCount) : destination.label;
}

/** The current choice of the "Destination:" control, as plain data. */
export interface DestinationChoice {
  destination: Destination;
  policy: ConflictPolicy;
  /** A save runs; a second one is refused. */
  saving: boolean;
}

export function initialDestinationChoice(): DestinationChoice {
  return { destination: { kind: "download" }, policy: "keep-both", saving: false };
}

/**
 * The state behind the "Destination:" control: the current destination and policy, and the
 * saving flag that refuses a second save while one runs. It reads and writes `choice`, so a
 * reactive record passed in makes every change show on the screen.
 */
export class DestinationState {
  constructor(
    private readonly seams: SaveSeams,
    private readonly choice: DestinationChoice = initialDestinationChoice(),
  ) {}

  get destination(): Destination {
    return this.choice.destination;
  }

  get policy(): ConflictPolicy {
    return this.choice.policy;
  }

  get saving(): boolean {
    return this.choice.saving;
  }

  get folderChosen(): boolean {
    return this.destination.kind !== "download";
  }

  choose(destination: Destination, policy: ConflictPolicy): void {
    this.choice.destination = destination;
    this.choice.policy = policy;
  }

  prepareSave<T extends SavableItem>(items: readonly T[], naming: Naming): Saver<T> {
    const planned = planExportNames(items, { template: naming.template, overrides: { ...naming.overrides } });
    const destination = this.destination;
    const policy = this.policy;
    return async (finished) => {
      if (this.choice.saving) throw new Error(saveTexts.alreadySaving);
      this.choice.saving = true;
      try {
        const ids = new Set(finished.map((item) => item.id));
        const chosen = planned.filter((entry) => ids.has(entry.item.id));
        return await saveExports(chosen, destination, policy, this.seams);
      } finally {
        this.choice.saving = false;
      }
    };
  }
}
