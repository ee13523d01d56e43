export { createMp3Road, encodeMp3, type Mp3RoadDeps } from "./road.ts";
export { MP3_MESSAGES } from "./messages.ts";
