export { preferStereoAudio } from "./prefer-stereo.ts";
