// The file types a linked download may bring in: accepted extensions, MIME types with the
// extension each stands for, and the types that say nothing about the content.

/** Extensions, lower case, that name a media file the workspace can take. */
export const acceptedExtensions: ReadonlySet<string> = new Set([
  "aac",
  "aif",
  "aiff",
  "avif",
  "avi",
  "flac",
  "gif",
  "jpg",
  "jpeg",
  "m4a",
  "m4v",
  "mka",
  "mkv",
  "mov",
  "mp3",
  "mp4",
  "oga",
  "ogg",
  "ogv",
  "opus",
  "png",
  "wav",
  "webm",
  "webp",
]);

/** Accepted MIME types and the extension a file of that type gets. */
export const mimeExtensions: ReadonlyMap<string, string> = new Map([
  ["application/mp4", "mp4"],
  ["application/ogg", "ogg"],
  ["audio/aac", "aac"],
  ["audio/aiff", "aiff"],
  ["audio/flac", "flac"],
  ["audio/mp3", "mp3"],
  ["audio/mp4", "m4a"],
  ["audio/mpeg", "mp3"],
  ["audio/ogg", "ogg"],
  ["audio/opus", "opus"],
  ["audio/wav", "wav"],
  ["audio/wave", "wav"],
  ["audio/webm", "webm"],
  ["audio/x-aiff", "aiff"],
  ["audio/x-flac", "flac"],
  ["audio/x-m4a", "m4a"],
  ["audio/x-matroska", "mka"],
  ["audio/x-wav", "wav"],
  ["image/avif", "avif"],
  ["image/gif", "gif"],
  ["image/jpeg", "jpg"],
  ["image/png", "png"],
  ["image/webp", "webp"],
  ["video/mp4", "mp4"],
  ["video/ogg", "ogv"],
  ["video/quicktime", "mov"],
  ["video/webm", "webm"],
  ["video/x-m4v", "m4v"],
  ["video/x-matroska", "mkv"],
  ["video/x-msvideo", "avi"],
]);

/** Types that say nothing about the content: the name's extension decides. */
export const genericTypes: ReadonlySet<string> = new Set(["", "application/octet-stream", "binary/octet-stream"]);
