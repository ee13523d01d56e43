export { applyLocalPixelEdit, editedFileName, type PixelEditKind, type PixelEditOptions } from "./apply-edit";
export { CutoutFailed, checkCutoutCoverage, CUTOUT_BOUNDS } from "./cutout-failed";
export { runPixelEdit, type EditedPreview, type PixelEditOutcome, type PixelEditSeams } from "./run";
export { keepPreviews, keepLabel, type KeepOutcome } from "./keep";
export { EditedPreviews, type PreviewContext } from "./previews.svelte";
export { default as EditedPreviewActions } from "./EditedPreviewActions.svelte";
export { default as EditedComparison } from "./EditedComparison.svelte";
export { PIXEL_EDIT_TEXTS } from "./messages";
