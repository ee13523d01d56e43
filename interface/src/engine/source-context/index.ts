export { loadSourceContext, checkNotAborted, type SourceContext, type ContextItem } from "./load";
export { SOURCE_CONTEXT_MESSAGES } from "./messages";
export { CELL, THUMBNAIL_CELLS, PEAK_BUCKETS } from "./meta";
