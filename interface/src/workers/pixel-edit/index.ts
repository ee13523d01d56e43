export {
  editPixelsInWorker,
  browserPixelEditDeps,
  type PixelEditClientDeps,
  type PixelEditResult,
} from "./client/client";
export { PIXEL_EDIT_MESSAGES } from "./shared/messages";
export type { PixelEditKind, PixelEditReply, PixelEditRequest } from "./shared/protocol";
