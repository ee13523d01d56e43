// ZIP archives of stored (uncompressed) entries, as image sequences are delivered.
import { zipSync, type Zippable } from "fflate";
import { ZIP_MIME } from "../../model/formats";

export interface ZipEntry {
  name: string;
  data: Uint8Array;
}

/** Packs the entries in the given order, each stored with its CRC-32 and the time of writing. */
export function writeStoredZip(entries: readonly ZipEntry[], now: Date = new Date()): Uint8Array {
  const files: Zippable = {};
  for (const entry of entries) {
    if (Object.prototype.hasOwnProperty.call(files, entry.name)) throw new Error(`Duplicate archive entry ${entry.name}.`);
    files[entry.name] = [entry.data, { level: 0, mtime: now }];
  }
  return zipSync(files, { level: 0 });
}

/** The archive as a file typed "application/zip". */
export function zipBlob(entries: readonly ZipEntry[], now?: Date): Blob {
  return new Blob([writeStoredZip(entries, now) as BlobPart], { type: ZIP_MIME });
}
