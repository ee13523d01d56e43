// The generative image edit: what the assistant panel calls and shows.
export {
  createGenerativeEdits,
  initialGenerativeState,
  offerLine,
  confirmLabel,
  confirmDisabled,
  LIMIT_PAUSE_MS,
  type GenerativeEdits,
  type GenerativeHost,
  type GenerativeOffer,
  type GenerativeState,
  type EditedPreview,
} from "./generative-run";
export { ImageEditLimited, checkImageEditAccess, requestImageEdit, IMAGE_EDIT_PATH } from "./image-edit-client";
export { uploadPicture, imageSize } from "./engine-roads";
export { GENERATIVE_MESSAGES } from "./messages";
export { default as GenerativeOfferBox } from "./GenerativeOfferBox.svelte";
