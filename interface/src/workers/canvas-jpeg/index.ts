export { encodeJpegInWorker, browserJpegWorkerDeps, type JpegWorkerDeps } from "./client/client";
export { JPEG_WORKER_MESSAGES } from "./shared/messages";
export { JPEG_WORKER_LIMITS, type JpegEncodeReply, type JpegEncodeRequest } from "./shared/protocol";
