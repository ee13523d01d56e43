export { runImageCodec, encodeImageInWorker, decodeImageInWorker, browserCodecDeps } from "./client/client";
export type { CodecClientDeps, CodecWorker } from "./client/client";
export { CODEC_LIMITS, CODEC_MESSAGES } from "./shared/protocol";
export type { CodecFormat, ImageCodecReply, ImageCodecRequest } from "./shared/protocol";
export { readDeclaredSize, type DeclaredSize } from "./shared/header-size";
export { ascii, headOf, u32be } from "./shared/bytes";
