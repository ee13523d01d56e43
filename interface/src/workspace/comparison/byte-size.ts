// Byte counts as shown beside files: below 1 MiB in KB with one decimal, else in MB with two
// (units of 1,024 and 1,048,576 bytes).
export function formatByteSize(bytes: number): string {
  if (bytes < 1_048_576) return `${(bytes / 1_024).toFixed(1)} KB`;
  return `${(bytes / 1_048_576).toFixed(2)} MB`;
}
