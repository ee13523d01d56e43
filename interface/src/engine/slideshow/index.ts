export { createSlideshow, type SlideOptions, type SlideshowResult, type SlideshowDeps } from "./road";
export { combineImages } from "./combine";
export { SLIDESHOW_MESSAGES } from "./messages";
export { SLIDESHOW_LIMITS } from "./meta";
