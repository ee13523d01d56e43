// Mounts the layers editor on a test page over a list it keeps itself, recording what the panel
// sends (`window.layersLog`), for browser tests.
import { mount } from "svelte";
import type { Layer } from "../../model/layer";
import LayersPanel from "../layers/LayersPanel.svelte";
import { newTextLayer } from "../layers/layer-edits";
import "../../styles/theme.css";

export interface LayersLog {
  changes: number;
  seeks: number[];
  layers: Layer[];
}

export function mountLayersPanel(options: {
  duration?: number;
  mediaKind?: "video" | "image" | "audio";
  visual?: boolean;
  audio?: boolean;
  textLayers?: number;
}) {
  const log: LayersLog = { changes: 0, seeks: [], layers: [] };
  (window as unknown as { layersLog: LayersLog }).layersLog = log;
  const duration = options.duration ?? 10;
  const props = $state({
    layers: Array.from({ length: options.textLayers ?? 0 }, () => newTextLayer(duration)),
    duration,
    mediaKind: options.mediaKind ?? "video",
    visual: options.visual ?? true,
    audio: options.audio ?? true,
    onSeek: (time: number) => log.seeks.push(time),
    onChange: (layers: Layer[]) => {
      log.changes++;
      log.layers = layers;
      props.layers = layers;
    },
  });
  const target = document.createElement("main");
  target.className = "vantrel";
  document.body.append(target);
  mount(LayersPanel, { target, props });
}
