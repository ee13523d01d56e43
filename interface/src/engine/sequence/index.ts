export { createSequenceRoad, type SequenceRoadDeps } from "./road";
export { isImageSequence, sequenceFrameTimes, sequenceEntryName, formatSeconds } from "./frames";
export { zipBlob, writeStoredZip, type ZipEntry } from "./zip";
export { SEQUENCE_BYTE_LIMIT } from "./meta";
export { SEQUENCE_MESSAGES } from "./messages";
