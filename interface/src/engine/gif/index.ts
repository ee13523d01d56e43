export { openGif, openUnsharedGif, releaseGif } from "./open";
export { GifPlayer, frameSeconds } from "./player";
export { GIF_MESSAGES } from "./messages";
export { GIF_INPUT_LIMITS, gifLimits } from "./meta";
export type { GifDecoder, GifFrameInfo } from "../../workers/gif/shared/reader";
export { gifFrameRate, gifLoopCount, checkedRepeatCount, gifFrameDelay, gifBufferSize } from "./rules";
export { gifPalette, colorBits } from "./palette";
export { ditherToPalette, reserveTransparentIndex, BAYER_4X4 } from "./dither";
export { GifOutput, encodeGifFrame, type GifFrameOptions } from "./writer";
export type { GifFrameJob } from "./frame-job";
export {
  defaultFrameEncoder,
  inPageFrameEncoder,
  workerFrameEncoder,
  type FrameEncoder,
  type FrameWorker,
} from "./frame-encoder";
export { createGifRoad, FramePipeline, yieldToEvents, type GifRoadDeps, type PreparedLayers } from "./road";
