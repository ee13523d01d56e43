export { GIF_READ_MESSAGES as GIF_MESSAGES } from "../../workers/gif/shared/messages";
