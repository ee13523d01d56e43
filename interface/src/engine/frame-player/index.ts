export { FramePlayer } from "./player.ts";
