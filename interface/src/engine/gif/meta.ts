export { GIF_INPUT_LIMITS } from "../../workers/gif/shared/limits";
