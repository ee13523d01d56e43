export { LAYER_MESSAGES } from "./messages";
export { LAYER_LIMITS } from "./meta";
export { validateLayers } from "./validate";
export { anchorPosition } from "./anchor";
export { parseSubtitles } from "./subtitles";
export { prepareLayers, type PreparedLayerSet, type ImageDecoder } from "./prepare";
export { inWindow, imageRect, layerText } from "./draw";
