export { createIconRoad, type IconRoadDeps } from "./road";
export { iconSizesOf } from "./sizes";
export { writeIco, readIcoImage } from "./ico";
export { MAX_ICO_IMAGES } from "./meta";
export { ICO_MESSAGES } from "./messages";
