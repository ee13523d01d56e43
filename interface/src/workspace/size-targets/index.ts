export { testSizeTarget, QUALITY_LADDER, type TestedPatch, type SizeTestDeps, type SettingsRequest } from "./size-test";
export { runSizeTargets, type SizeRunHooks, type SizeRunOutcome } from "./run";
export { formatDecimalSize, changeLine, runSummary, appliedBox, type RunRecord, type AppliedBox } from "./report";
export { SIZE_TARGET_TEXTS } from "./messages";
export { sizeTargetRuns, lazyBrowserDeps, type SettingsRunContext } from "./assistant-runs";
