/**
 * The background colour named by the file header, made opaque: only when no frame is
 * transparent, a global colour table is present, the index lies inside it and its entry
 * lies inside the file. Otherwise cleared pixels are transparent black.
 */
export function headerBackground(
  bytes: Uint8Array,
  anyTransparent: boolean,
): [number, number, number, number] | undefined {
  if (anyTransparent || bytes.length < 13) return undefined;
  const packed = bytes[10];
  if ((packed & 0x80) === 0) return undefined;
  const tableSize = 2 ** ((packed & 7) + 1);
  const index = bytes[11];
  if (index >= tableSize) return undefined;
  const entry = 13 + index * 3;
  if (entry + 3 > bytes.length) return undefined;
  return [bytes[entry], bytes[entry + 1], bytes[entry + 2], 255];
}
