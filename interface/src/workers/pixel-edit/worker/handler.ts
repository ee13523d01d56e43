// Answers one pixel-edit request: runs its loop over the transferred buffer and hands it back.
import { PIXEL_EDIT_MESSAGES } from "../shared/messages";
import { pixelFailureText, type PixelEditReply, type PixelEditRequest } from "../shared/protocol";
import { cutoutPixels, enhancePixels, type Progress } from "./loops";

export function handlePixelEdit(
  request: PixelEditRequest,
  progress: Progress,
): { reply: PixelEditReply; transfer: Transferable[] } {
  try {
    const { kind, width, height, pixels } = request;
    if (!(width >= 1 && height >= 1) || pixels.byteLength !== width * height * 4) {
      throw new Error(PIXEL_EDIT_MESSAGES.badSize);
    }
    const rgba = new Uint8Array(pixels);
    let background = 0;
    if (kind === "cutout") background = cutoutPixels(rgba, width, height, progress);
    else enhancePixels(rgba, progress);
    return { reply: { pixels, background }, transfer: [pixels] };
  } catch (error) {
    return { reply: { error: pixelFailureText(error) }, transfer: [] };
  }
}
