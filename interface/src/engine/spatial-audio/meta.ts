// Which files may be spatial-audio recordings, and the codes that mark their two sound tracks.
export const CANDIDATE_EXTENSION = /\.(mov|mp4|m4v)$/i;
export const CANDIDATE_TYPES: readonly string[] = ["video/quicktime", "video/mp4", "video/x-m4v"];

/** The spatial track's sample entry (a codec the web engine cannot decode) and the stereo one's. */
export const SPATIAL_ENTRY = "apac";
export const STEREO_ENTRY = "mp4a";

/** A `trak` renamed to this is skipped whole by every reader. */
export const HIDDEN_BOX_TYPE = "free";
