// Which workflows the empty workspace suggests, which it keeps behind "Show more scenarios", and
// the icon each entry shows.
import { scenarios, type Scenario } from "./catalogue";

export interface Edition {
  native: boolean;
  hosted: boolean;
}

const SUGGESTED = {
  desktop: ["ai-optimize", "ai-sunset", "ai-batch-sunset"],
  native: ["catalog", "images-gif", "audio"],
  hosted: ["ai-optimize", "images-gif", "audio"],
};
/** Left out of the native engine's longer list: they need the web engine's layered export. */
const NOT_NATIVE = new Set(["social", "replace-audio", "captions"]);

function suggestedIds({ native, hosted }: Edition): string[] {
  if (native) return SUGGESTED.native;
  return hosted ? SUGGESTED.hosted : SUGGESTED.desktop;
}

/** Both lists in catalogue order. */
export function workflowLists(edition: Edition): { suggested: Scenario[]; rest: Scenario[] } {
  const chosen = new Set(suggestedIds(edition));
  const suggested = scenarios.filter((s) => chosen.has(s.id));
  const rest = scenarios.filter(
    (s) => !chosen.has(s.id) && !(edition.native && (s.assistPrompt !== undefined || NOT_NATIVE.has(s.id))),
  );
  return { suggested, rest };
}

export type WorkflowIcon = "sunset" | "image-play" | "images" | "film" | "music" | "layers";

export function workflowIcon(scenario: Scenario): WorkflowIcon {
  if (scenario.id === "ai-sunset") return "sunset";
  if (scenario.id === "ai-batch-sunset" || scenario.id === "images-gif") return "image-play";
  return ({ images: "images", video: "film", audio: "music", mixed: "layers" } as const)[scenario.media];
}
