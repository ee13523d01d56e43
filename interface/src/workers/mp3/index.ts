export { runMp3Worker, browserMp3Deps } from "./client/client";
export { MP3_BITRATES, MP3_WORKER } from "./shared/protocol";
export { MP3_WORKER_MESSAGES } from "./shared/messages";
export type { Mp3Bitrate, Mp3EncodeRequest, Mp3WorkerMessage } from "./shared/protocol";
