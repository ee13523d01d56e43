export { renderPreview } from "./render.ts";
export { createPreviewRenderer, type PreviewDeps, type ClipSource } from "./road.ts";
export { audioSection, videoSection, gifSection, type Section } from "./sections.ts";
export { PREVIEW_MESSAGES, PREVIEW_METHODS } from "./messages.ts";
