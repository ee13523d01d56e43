// The box walk of ISO base media files (MP4, QuickTime). Only box headers are read, at most 16
// bytes at a time; damaged data ends the walk, it never throws.

/** One box: its type, where it starts, where its content starts and where it ends. */
export interface Box {
  type: string;
  start: number;
  content: number;
  end: number;
}

export interface ByteRange {
  start: number;
  end: number;
}

export async function readBytes(file: Blob, start: number, end: number): Promise<DataView> {
  return new DataView(await file.slice(start, end).arrayBuffer());
}

export function fourCC(view: DataView, offset: number): string {
  return String.fromCharCode(
    view.getUint8(offset),
    view.getUint8(offset + 1),
    view.getUint8(offset + 2),
    view.getUint8(offset + 3),
  );
}

/** The boxes in the range (default the whole file), in order. */
export async function* iterateBoxes(file: Blob, range: ByteRange = { start: 0, end: file.size }): AsyncGenerator<Box> {
  let position = range.start;
  while (range.end - position >= 8) {
    const head = await readBytes(file, position, Math.min(position + 16, range.end));
    const size32 = head.getUint32(0);
    const headerSize = size32 === 1 ? 16 : 8;
    if (head.byteLength < headerSize) return;
    const size =
      size32 === 1 ? head.getUint32(8) * 2 ** 32 + head.getUint32(12) : size32 === 0 ? range.end - position : size32;
    if (!Number.isSafeInteger(size) || size < headerSize || position + size > range.end) return;
    yield { type: fourCC(head, 4), start: position, content: position + headerSize, end: position + size };
    position += size;
  }
}

/** The first box of the type directly inside `parent`. */
export async function firstChild(file: Blob, parent: Box, type: string): Promise<Box | undefined> {
  for await (const box of iterateBoxes(file, { start: parent.content, end: parent.end })) {
    if (box.type === type) return box;
  }
  return undefined;
}
