export { createMp3Road, encodeMp3, mp3Bitrate, mp3Rate, type Mp3Deps, type Mp3RoadDeps } from "./road.ts";
export { MP3_MESSAGES } from "./messages.ts";
export { MP3_LIMITS } from "./meta.ts";
