// Saving finished exports: as a download handed to the web view (one file unchanged, several as
// one stored ZIP), or one file after another into the folder chosen through the shell.

import type { NameableItem, PlannedName } from "./naming";
import { failureText, saveTexts } from "./save-texts";
import { zipBlob, type ZipEntry } from "../../engine/sequence/zip";

export const folderFileLimit = 157_286_400;
const revokeDelayMs = 30_000;

export type ConflictPolicy = "keep-both" | "skip";

export type Destination = { kind: "download" } | { kind: "desktop"; token: string; label: string };

/** What saving needs of an item: its name and, once exported, its output. */
export interface SavableItem extends NameableItem {
  result?: { blob: Blob; bytes?: number };
}

export type Invoke = (command: string, args?: Record<string, unknown>, options?: unknown) => Promise<unknown>;

export interface SaveSeams {
  invoke: Invoke;
  download: (blob: Blob, name: string) => void;
}

/** Starts a download of `blob` under `name`; the object URL is revoked 30 s later. */
export function downloadBlob(
  blob: Blob,
  name: string,
  timers: { setTimeout: (fn: () => void, ms: number) => unknown } = globalThis,
): void {
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.rel = "noopener";
  link.style.display = "none";
  document.body.append(link);
  link.click();
  link.remove();
  timers.setTimeout(() => URL.revokeObjectURL(url), revokeDelayMs);
}

async function zipOf(planned: readonly PlannedName<SavableItem>[]): Promise<Blob> {
  const entries: ZipEntry[] = [];
  for (const entry of planned) {
    entries.push({ name: entry.name, data: new Uint8Array(await entry.item.result!.blob.arrayBuffer()) });
  }
  return zipBlob(entries);
}

async function saveToFolder(
  planned: readonly PlannedName<SavableItem>[],
  destination: Extract<Destination, { kind: "desktop" }>,
  policy: ConflictPolicy,
  invoke: Invoke,
): Promise<string> {
  const saved: string[] = [];
  let skipped = 0;
  try {
    for (const entry of planned) {
      const blob = entry.item.result?.blob;
      if (!blob) throw new Error(saveTexts.outputGone(entry.item.name));
      if (blob.size > folderFileLimit) throw new Error(saveTexts.folderLimit);
      const bytes = new Uint8Array(await blob.arrayBuffer());
      const answer = await invoke("write_export_file", {
        token: destination.token,
        name: entry.name,
        bytes,
        conflict: policy,
      });
      if (typeof answer === "string") saved.push(answer);
      else skipped += 1;
    }
  } catch (error) {
    const names = saved.length > 0 ? `: ${saved.join(", ")}` : "";
    throw new Error(
      `Saved ${saved.length} file(s)${names}; ${skipped} skipped before saving stopped. ${failureText(error)}`,
    );
  }
  const files = saved.length === 1 ? "file" : "files";
  const skippedText = skipped > 0 ? ` · ${skipped} skipped` : "";
  const namesText = saved.length > 0 ? ` ${saved.join(", ")}` : "";
  return `Saved ${saved.length} ${files} to ${destination.label}${skippedText}.${namesText}`;
}

/** Saves the planned files and answers the message for the workspace. */
export async function saveExports(
  planned: readonly PlannedName<SavableItem>[],
  destination: Destination,
  policy: ConflictPolicy,
  seams: SaveSeams,
): Promise<string> {
  if (planned.length === 0) throw new Error(saveTexts.nothingToSave);
  const missing = planned.find((entry) => !entry.item.result?.blob);
  if (missing) throw new Error(saveTexts.noOutput(missing.item.name));
  if (destination.kind === "desktop") return saveToFolder(planned, destination, policy, seams.invoke);
  if (planned.length === 1) {
    const only = planned[0]!;
    seams.download(only.item.result!.blob, only.name);
    return saveTexts.downloadStarted + only.name;
  }
  seams.download(await zipOf(planned), saveTexts.zipName);
  return saveTexts.zipStarted(planned.length);
}
