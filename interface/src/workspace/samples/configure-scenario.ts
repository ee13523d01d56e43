// The preset settings, layers and trim a sample workflow writes into its new items: the rules
// apply in order, a later rule's keys replacing an earlier one's.
import type { OutputFormat } from "../../model/formats";
import { newLayerBase, type AudioLayer, type SubtitleLayer, type TextLayer } from "../../model/layer";
import type { ItemSettings, MediaItem } from "../../model/media-item";
import type { Scenario } from "./catalogue";
import { stereoMelody } from "./scenario-files";

type Preset = Partial<ItemSettings>;

function headline(duration: number): TextLayer {
  return {
    ...newLayerBase(duration),
    kind: "text",
    name: "Example headline",
    text: "A moment in the city",
    size: 7,
    color: "#ffffff",
    shadow: true,
    outline: false,
    memeCaption: false,
  };
}

function melody(duration: number): AudioLayer {
  const { x: _x, y: _y, opacity: _o, ...base } = newLayerBase(duration);
  return {
    ...base,
    kind: "audio",
    name: "Replacement stereo melody",
    file: stereoMelody("Replacement stereo melody.wav"),
    mode: "replace",
    gain: 1,
    offset: 0,
  };
}

function captions(duration: number): SubtitleLayer {
  return {
    ...newLayerBase(duration),
    kind: "subtitles",
    name: "Example captions",
    size: 6,
    color: "#ffffff",
    shadow: true,
    cues: [
      { start: 0, end: 2, text: "A moment in the city" },
      { start: 2, end: 5, text: "Watch the traffic go by" },
    ],
  };
}

/** The rules in order; each answers the keys it sets for one item, or nothing. */
function presetRules(scenario: Scenario, item: MediaItem, audioFormat: OutputFormat | undefined): Preset[] {
  const { id } = scenario;
  const d = item.duration;
  const rules: Preset[] = [];
  if (item.kind === "image" && scenario.assistPrompt === undefined)
    rules.push({ format: "jpg", resizeMode: "width", width: 800, quality: 65 });
  if (id === "square") rules.push({ resizeMode: "both", width: 512, height: 512, fit: "cover" });
  if (id === "images-gif")
    rules.push({
      format: "gif",
      resizeMode: "both",
      width: 320,
      height: 320,
      fit: "contain",
      gifColors: 128,
      gifDither: true,
      gifLoop: "forever",
    });
  if (id === "gif")
    rules.push({
      format: "gif",
      resizeMode: "width",
      start: 0.5,
      end: Math.min(3.5, d),
      width: 400,
      gifFps: 10,
      gifColors: 128,
    });
  if (id === "social")
    rules.push({
      resizeMode: "both",
      width: 360,
      height: 640,
      fit: "cover",
      start: 0.5,
      end: Math.min(4, d),
      quality: 60,
    });
  if (id === "audio" || id === "extract")
    rules.push({ format: audioFormat ?? "wav", audioPreset: "custom", audioBitrate: 64_000, audioChannels: 1 });
  if (id === "social" || id === "gif") rules.push({ layers: [headline(d)] });
  if (id === "strip-audio" || id === "replace-audio") rules.push({ mute: true });
  if (id === "replace-audio") rules.push({ layers: [melody(d)] });
  if (id === "captions") rules.push({ layers: [captions(d)] });
  return rules;
}

export function configureScenario(scenario: Scenario, items: MediaItem[], audioFormat: OutputFormat | undefined): void {
  for (const item of items) {
    item.settings = Object.assign({ ...item.settings }, ...presetRules(scenario, item, audioFormat));
    item.cursor = item.settings.start;
  }
}
