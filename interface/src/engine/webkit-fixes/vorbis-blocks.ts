// How many samples each Vorbis packet stands for, read from the stream's headers and the packet's
// first byte: a packet decodes to a quarter of its own block plus a quarter of the one before it.

/** The two block sizes of a stream and, per mode, whether it uses the long one. */
export interface VorbisBlocks {
  sizes: [number, number];
  longModes: boolean[];
}

/** Reads bits of a packet from its end towards its start (Vorbis packs bits from the low end). */
class BackwardBits {
  #at: number;
  constructor(private readonly bytes: Uint8Array) {
    this.#at = bytes.length * 8;
  }
  get left(): number {
    return this.#at;
  }
  read(count: number): number {
    let value = 0;
    for (let i = 0; i < count; i++) {
      this.#at--;
      value = value * 2 + ((this.bytes[this.#at >> 3]! >> (this.#at & 7)) & 1);
    }
    return value;
  }
  seek(at: number): void {
    this.#at = at;
  }
  get position(): number {
    return this.#at;
  }
}

/**
 * Block sizes from the identification header, and the modes from the end of the setup header:
 * the modes are its last fields (6 bits of count, then per mode a block flag, two 16-bit zeros
 * and an 8-bit mapping, then the framing bit), so they are found by reading backwards, taking
 * the longest run of modes whose count field agrees.
 */
export function vorbisBlocks(identification: Uint8Array, setup: Uint8Array): VorbisBlocks {
  const sizes: [number, number] = [1 << (identification[28]! & 0x0f), 1 << (identification[28]! >> 4)];
  const bits = new BackwardBits(setup);
  while (bits.left > 0 && bits.read(1) === 0);
  const flags: boolean[] = [];
  let modes: boolean[] | undefined;
  while (bits.left >= 41 + 6) {
    const start = bits.position;
    const mapping = bits.read(8);
    const transform = bits.read(16);
    const window = bits.read(16);
    if (mapping > 63 || transform !== 0 || window !== 0) {
      bits.seek(start);
      break;
    }
    flags.push(bits.read(1) === 1);
    const afterMode = bits.position;
    if (bits.read(6) + 1 === flags.length) modes = [...flags].reverse();
    bits.seek(afterMode);
    if (flags.length === 64) break;
  }
  if (!modes) throw new Error("no Vorbis modes at the end of the setup header");
  return { sizes, longModes: modes };
}

/** The block size of an audio packet, from its mode number (the bits after the type bit). */
export function packetBlockSize(packet: Uint8Array, blocks: VorbisBlocks): number {
  const modeBits = Math.ceil(Math.log2(blocks.longModes.length));
  const mode = ((packet[0] ?? 0) >> 1) & ((1 << modeBits) - 1);
  return blocks.sizes[blocks.longModes[mode] ? 1 : 0];
}
