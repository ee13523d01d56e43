export { default as FileComparison } from "./FileComparison.svelte";
export {
  comparisonRows,
  joinedComparisonRows,
  channelsText,
  inputFormatOf,
  engineComparisonDeps,
} from "./comparison-model";
export type { ComparisonDeps, ComparisonRow, JoinedPart, OutputValue } from "./comparison-model";
export { COMPARISON_TEXTS } from "./texts";
