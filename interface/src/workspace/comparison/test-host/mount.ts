// Mounts a file comparison of a PNG exported as WebP for browser tests.
import { mount } from "svelte";
import "../../../styles/theme.css";
import { newItem, stillSettings } from "../../../model/defaults";
import FileComparison from "../FileComparison.svelte";

export function mountHost(showNames: boolean) {
  const item = newItem({
    id: "i",
    name: "Poster.png",
    file: new File([new Uint8Array(1_258_291)], "Poster.png"),
    kind: "image",
    inputFormat: "PNG",
    width: 1600,
    height: 1200,
    duration: 0,
    audio: false,
    settings: { ...stillSettings("webp", 1600), format: "webp" },
    estimate: { low: 300_000, high: 335_904, method: "calculated" },
  });
  const target = document.createElement("main");
  target.className = "vantrel";
  document.body.append(target);
  mount(FileComparison, { target, props: { item, showNames, filename: "Poster-vantrel.webp" } });
}
