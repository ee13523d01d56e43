export { joinMedia, encodeVisualClip, type JoinResult } from "./road";
export {
  isJoinVideo,
  isJoinVisual,
  isJoinAudio,
  joinedAudio,
  joinedSizeEstimate,
  selectionJoinKind,
  joinBitrate,
  type JoinItem,
  type JoinOptions,
  type JoinSegment,
} from "./plan";
export {
  automaticCanvas,
  joinFrameFor,
  validateJoinFrame,
  evenJoinSide,
  editJoinDimension,
  recommendedSide,
  sideLimit,
  JOIN_RESIZE_MODES,
  AUTOMATIC_CANVAS_LABEL,
  type JoinFrame,
  type JoinResize,
  type JoinResizeMode,
} from "./canvas";
export { joinLimits, joinLengthLimit, JOIN_DEFAULTS } from "./meta";
export { JOIN_MESSAGES } from "./messages";
