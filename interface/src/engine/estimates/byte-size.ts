// The size text shown beside files: KB below one MB, else MB (units of 1,024 and 1,048,576 bytes).
const MEBIBYTE = 1_048_576;

export function formatByteSize(bytes: number): string {
  if (bytes < MEBIBYTE) return `${(bytes / 1_024).toFixed(1)} KB`;
  return `${(bytes / MEBIBYTE).toFixed(2)} MB`;
}
