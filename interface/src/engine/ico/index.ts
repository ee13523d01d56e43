export { iconSizesOf, ICON_SIZES, DEFAULT_ICON_SIZES } from "./sizes";
export { writeIco, readIcoImage } from "./ico";
export { ICO_MIME } from "./layout";
export { ICO_MESSAGES } from "./messages";
