export { encodeMp3, exportMp3, mp3Bitrate, mp3Rate, type Mp3Deps } from "./road.ts";
export { MP3_MSG } from "./messages.ts";
export { MP3_LIMITS } from "./meta.ts";
