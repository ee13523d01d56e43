// ZIP archives of stored (uncompressed) entries, as image sequences are delivered.
import { zipSync, type Zippable } from "fflate";
import { ZIP_MIME } from "../../model/formats";

export interface ZipEntry {
  name: string;
  data: Uint8Array;
}

// Entries say they were made on Unix (system 3 in the "version made by" field) as ordinary files
// readable by all: with the default MS-DOS origin, Info-ZIP's unzip reads UTF-8 names through the
// DOS code page and lists accented or non-Latin names garbled, whatever the UTF-8 flag says.
const UNIX_SYSTEM = 3;
const REGULAR_FILE_RW_R_R = 0o100644;

/**
 * Packs the entries in the given order, each stored with its CRC-32 and the time of writing;
 * names that are not plain ASCII carry the UTF-8 flag.
 */
export function writeStoredZip(entries: readonly ZipEntry[], now: Date = new Date()): Uint8Array {
  const files: Zippable = {};
  for (const entry of entries) {
    if (Object.prototype.hasOwnProperty.call(files, entry.name))
      throw new Error(`Duplicate archive entry ${entry.name}.`);
    files[entry.name] = [entry.data, { level: 0, mtime: now, os: UNIX_SYSTEM, attrs: REGULAR_FILE_RW_R_R << 16 }];
  }
  return zipSync(files, { level: 0 });
}

/** The archive as a file typed "application/zip". */
export function zipBlob(entries: readonly ZipEntry[], now?: Date): Blob {
  return new Blob([writeStoredZip(entries, now) as BlobPart], { type: ZIP_MIME });
}
