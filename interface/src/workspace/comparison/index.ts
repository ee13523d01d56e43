export { default as FileComparison } from "./FileComparison.svelte";
export { comparisonRows, joinedComparisonRows, channelsText, inputFormatOf } from "./comparison-model";
export type { ComparisonDeps, ComparisonRow, JoinedPart, OutputValue } from "./comparison-model";
export { formatByteSize } from "./byte-size";
export { COMPARISON_TEXTS } from "./texts";
