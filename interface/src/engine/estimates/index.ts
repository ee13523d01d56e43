export {
  outputDimensions,
  audioBitrateFor,
  videoBitrateFor,
  mixedDownChannels,
  type OutputDimensions,
} from "./output-size.ts";
export { estimateOutputSize } from "./calculated.ts";
export { estimateFromSections, type EncodedSection, type SectionEncoder } from "./sections.ts";
export { formatByteSize } from "./byte-size.ts";
export { ESTIMATE_METHODS, measuredSections } from "./messages.ts";
