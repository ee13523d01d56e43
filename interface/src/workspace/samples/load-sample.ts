// One sample of the picker, downloaded within the room left in the workspace and wrapped under
// its own name and type.
import { findSample } from "./sample-groups";

/** The bounded download: at most min(100 MiB, room) bytes, or its own sentence. */
export type DownloadLinkedMedia = (address: string, room: number, signal: AbortSignal) => Promise<File>;

export interface SampleRoads {
  download: DownloadLinkedMedia;
  /** The page's own address, against which "/fixtures/…" resolves. */
  base: string;
  /** A signal that aborts after the given milliseconds. */
  timeout?: (ms: number) => AbortSignal;
}

export const SAMPLE_TIMEOUT_MS = 20_000;

export const SAMPLE_MESSAGES = {
  unknown: "Choose a sample file from the list.",
  tooLong: (label: string) => `Loading ${label} took too long. Try again or choose another sample.`,
  failed: (label: string, message: string) => `Could not add ${label}. ${message}`,
};

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

export async function loadSample(id: string, room: number, roads: SampleRoads): Promise<File> {
  const sample = findSample(id);
  if (!sample) throw new Error(SAMPLE_MESSAGES.unknown);
  const address = new URL(sample.url ?? `/fixtures/${sample.filename}`, roads.base).href;
  const signal = (roads.timeout ?? ((ms) => AbortSignal.timeout(ms)))(SAMPLE_TIMEOUT_MS);
  try {
    const file = await roads.download(address, room, signal);
    return new File([file], sample.filename, { type: sample.mime });
  } catch (error) {
    if (signal.aborted) throw new Error(SAMPLE_MESSAGES.tooLong(sample.label));
    throw new Error(SAMPLE_MESSAGES.failed(sample.label, messageOf(error)));
  }
}
