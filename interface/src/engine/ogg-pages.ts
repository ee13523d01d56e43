// Ogg page headers: "OggS", version, header type, the 64-bit granule position and the stream's
// serial number, all little-endian.

/** "OggS", the capture pattern every page starts with. */
export const OGG_CAPTURE = [0x4f, 0x67, 0x67, 0x53];
/** The fixed part of a page header, before its lacing values. */
export const OGG_HEADER_BYTES = 27;
/** A granule position of −1: no packet ends on the page. */
const NO_GRANULE = 0xffff_ffff_ffff_ffffn;

function isPageStart(bytes: Uint8Array, at: number): boolean {
  return OGG_CAPTURE.every((byte, i) => bytes[at + i] === byte) && bytes[at + 4] === 0;
}

/** The serial number of the page at the start of `bytes`, or null when none starts there. */
export function oggSerial(bytes: Uint8Array): number | null {
  if (bytes.length < OGG_HEADER_BYTES || !isPageStart(bytes, 0)) return null;
  return new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength).getUint32(14, true);
}

/** The granule position of the last page of stream `serial` in `bytes` that has one, or null. */
export function lastGranule(bytes: Uint8Array, serial: number): number | null {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  for (let at = bytes.length - OGG_HEADER_BYTES; at >= 0; at--) {
    if (!isPageStart(bytes, at) || view.getUint32(at + 14, true) !== serial) continue;
    const granule = view.getBigUint64(at + 6, true);
    if (granule !== NO_GRANULE) return Number(granule);
  }
  return null;
}
