export { runMp3Worker, startMp3Worker, type Mp3Worker } from "./client/client";
export { MP3_BITRATES } from "./shared/protocol";
export { MP3_WORKER_MESSAGES } from "./shared/messages";
export type { Mp3Bitrate, Mp3EncodeRequest } from "./shared/protocol";
export { audioStart } from "./shared/frames";
export { MP3_DECODER_DELAY, readMp3Gapless, type Mp3Gapless } from "./shared/info-tag";
