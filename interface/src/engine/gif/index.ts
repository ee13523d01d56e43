export { openGif } from "./open";
export { GifPlayer, frameSeconds } from "./player";
export { GIF_MESSAGES } from "./messages";
export { GIF_INPUT_LIMITS } from "./meta";
export type { GifDecoder, GifFrameInfo } from "../../workers/gif/shared/reader";
