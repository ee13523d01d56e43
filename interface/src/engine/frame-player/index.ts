export { FramePlayer, MAX_FRAME_WIDTH } from "./player.ts";
