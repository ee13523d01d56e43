// `combineImages` of this build: the images' output frames drawn by the still-image road, frames
// compressed by the GIF road's encoder. The workspace loads this module the first time it is needed.
import { defaultFrameEncoder } from "../gif";
import { framePixels, renderOutputFrame } from "../still";
import { createSlideshow } from "./road";

export const combineImages = createSlideshow({
  render: (item, settings, time) => renderOutputFrame(item, settings, time),
  frameEncoder: defaultFrameEncoder,
  readPixels: framePixels,
});
