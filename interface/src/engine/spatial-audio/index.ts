export { preferStereoAudio } from "./prefer-stereo.ts";
export { iterateBoxes, type Box } from "./boxes.ts";
export { scanTrackHeaders, type TrackHeaderEntry } from "./track-headers.ts";
