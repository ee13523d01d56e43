// The sample buttons and the sample workflows: files that come in through `addFiles` without
// a shell token. The sample catalogue and its loaders are passed in.

import { addFiles, type AddRoads, type GifSource } from "./add-files";
import { remainingBudget } from "./budget";
import type { OutputFormat } from "../../model/formats";
import type { MediaItem } from "../../model/media-item";
import { errorSentence, errorText, scenarioFailed, scenarioLoaded } from "../messages";
import { isBusy, type WorkspaceState } from "../state";

/** The fields of a sample workflow the workspace reads. */
export interface ScenarioLike {
  title: string;
  task: string;
  expect: string;
  assistPrompt?: string;
  sequence?: { seconds: number; background: string; transparent: boolean; fps: number };
}

export interface ScenarioHooks<S extends ScenarioLike> {
  scenarioFiles(scenario: S): Promise<File[]>;
  configureScenario(scenario: S, items: MediaItem[], audioFormat: OutputFormat | undefined): void | Promise<void>;
  /**
   * Takes a copy of the workflow's image-sequence record as the workspace's image-sequence
   * settings, and clears "Join into one file" and the choice of individual images.
   */
  applySequence(sequence: NonNullable<S["sequence"]>): void;
  /** The workflow's prompt for the one new item, or as the batch prompt of several. */
  setPrompt(prompt: string, ids: string[]): void;
}

/** "m4a" when AAC encodes here, else "ogg" when Opus does, else none. */
export async function preferredAudioFormat(canEncode: AddRoads["canEncode"]): Promise<OutputFormat | undefined> {
  const ask = async (codec: "aac" | "opus") => {
    try {
      return (await canEncode(codec)) === true;
    } catch {
      return false;
    }
  };
  if (await ask("aac")) return "m4a";
  if (await ask("opus")) return "ogg";
  return undefined;
}

/** Loads one sample workflow: its files, its settings, its prompt and its message. */
export async function loadScenario<S extends ScenarioLike, G extends GifSource>(
  state: WorkspaceState,
  roads: AddRoads<G>,
  hooks: ScenarioHooks<S>,
  scenario: S,
): Promise<void> {
  if (isBusy(state)) return;
  state.adding = true;
  try {
    const files = await hooks.scenarioFiles(scenario);
    const added = await addFiles(state, roads, files);
    state.adding = true;
    const ids = [...added.values()];
    const items = state.queue.filter((item) => ids.includes(item.id));
    await hooks.configureScenario(scenario, items, await preferredAudioFormat(roads.canEncode));
    if (scenario.sequence) hooks.applySequence({ ...scenario.sequence } as NonNullable<S["sequence"]>);
    state.selection = ids;
    if (scenario.assistPrompt !== undefined && ids.length > 0) hooks.setPrompt(scenario.assistPrompt, ids);
    state.batchView = ids.length > 1;
    state.editing = null;
    const line = scenarioLoaded(ids.length, files.length, scenario.title, scenario.task, scenario.expect);
    const before = state.message.trimEnd();
    state.message = before ? `${before}\n${line}` : line;
  } catch (error) {
    state.message = scenarioFailed(errorText(error));
  } finally {
    state.adding = false;
  }
}

async function addSample<G extends GifSource>(
  state: WorkspaceState,
  roads: AddRoads<G>,
  load: () => Promise<File[]>,
  describe: (error: unknown) => string,
): Promise<void> {
  if (isBusy(state)) return;
  state.adding = true;
  state.message = "";
  try {
    await addFiles(state, roads, await load());
  } catch (error) {
    state.message = describe(error);
  } finally {
    state.adding = false;
  }
}

/** One entry of the sample picker, loaded within the room left in the budget. */
export function addSampleFile<G extends GifSource>(
  state: WorkspaceState,
  roads: AddRoads<G>,
  loadSample: (room: number) => Promise<File>,
): Promise<void> {
  return addSample(state, roads, async () => [await loadSample(remainingBudget(state))], errorSentence);
}

/** "Try a generated sample" / "Add generated sample": the generated test clip. */
export function addGeneratedSample<G extends GifSource>(
  state: WorkspaceState,
  roads: AddRoads<G>,
  makeSyntheticClip: () => Promise<File>,
): Promise<void> {
  return addSample(state, roads, async () => [await makeSyntheticClip()], errorText);
}

/** "Add sample images": the two generated images. */
export function addSampleImages<G extends GifSource>(
  state: WorkspaceState,
  roads: AddRoads<G>,
  syntheticSamples: () => Promise<File[]>,
): Promise<void> {
  return addSample(state, roads, syntheticSamples, errorText);
}
