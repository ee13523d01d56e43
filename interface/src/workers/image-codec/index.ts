export {
  runImageCodec,
  encodeImageInWorker,
  encodePixelsInWorker,
  decodeImageInWorker,
  browserCodecDeps,
} from "./client/client";
export type { CodecClientDeps, CodecWorker } from "./client/client";
export { CODEC_LIMITS } from "./shared/protocol";
export { CODEC_MESSAGES } from "./shared/messages";
export type { CodecFormat, ImageCodecReply, ImageCodecRequest } from "./shared/protocol";
export { readDeclaredSize, type DeclaredSize } from "./shared/header-size";
export { ascii, headOf, u32be } from "./shared/bytes";
