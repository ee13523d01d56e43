// What the workspace's scenario loader is handed: the workflow module, loaded the first time a
// workflow is chosen, with the page's own fixture reads, and the workspace's sequence and prompt.
import type { OutputFormat } from "../../model/formats";
import type { MediaItem } from "../../model/media-item";
import type { ScenarioHooks } from "../add/add-samples";
import type { Scenario, ScenarioSequence } from "./catalogue";

const scenarioModule = () => import("./index");

/** "/fixtures/" + name on the page's own origin. */
export const fetchFixture = (name: string) => fetch(`/fixtures/${name}`, { cache: "no-store" });

export function scenarioHooks(workspace: {
  applySequence(sequence: ScenarioSequence): void;
  setPrompt(prompt: string, ids: string[]): void;
}): ScenarioHooks<Scenario> {
  return {
    scenarioFiles: async (scenario: Scenario) => {
      const module = await scenarioModule();
      return module.scenarioFiles(scenario, { fetchFixture, cutPhotos: module.cutPhotos });
    },
    configureScenario: async (scenario: Scenario, items: MediaItem[], audioFormat: OutputFormat | undefined) =>
      (await scenarioModule()).configureScenario(scenario, items, audioFormat),
    applySequence: workspace.applySequence,
    setPrompt: workspace.setPrompt,
  };
}
