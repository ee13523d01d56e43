export {
  outputDimensions,
  audioBitrateFor,
  videoBitrateFor,
  mixedDownChannels,
  type OutputDimensions,
} from "./output-size.ts";
export { estimateOutputSize } from "./calculated.ts";
export {
  estimateFromSections,
  startSectionEstimate,
  type EncodedSection,
  type PendingEstimate,
  type SectionEncoder,
} from "./sections.ts";
export { formatByteSize } from "./byte-size.ts";
export { ESTIMATE_METHODS, measuredSections } from "./messages.ts";
