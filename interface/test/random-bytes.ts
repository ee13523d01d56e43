// Random damage for tests of the parsers that read a file's own bytes: every input must end in a
// result or one of the module's sentences, never a TypeError or a hang. The count per parser can
// be raised for a long run: VANTREL_RANDOM_INPUTS=2000000 npx vitest run --project unit <file>.
import { expect } from "vitest";

export const RANDOM_INPUTS = Number(process.env.VANTREL_RANDOM_INPUTS ?? 3_000);

export interface Random {
  next(): number;
  below(n: number): number;
}

/** A small seeded generator, so that a failing input can be made again. */
export function generator(seed: number): Random {
  let s = seed >>> 0;
  const next = () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4_294_967_296;
  };
  return { next, below: (n: number) => Math.floor(next() * n) };
}

/** A damaged copy of one of the seeds: bytes changed, cut, inserted or spliced from another seed. */
export function mutate(seeds: Uint8Array[], random: Random): Uint8Array {
  const base = seeds[random.below(seeds.length)];
  let bytes = Array.from(base);
  const edits = 1 + random.below(4);
  for (let e = 0; e < edits; e++) {
    const at = random.below(bytes.length + 1);
    switch (random.below(5)) {
      case 0:
        bytes[at] = random.below(256);
        break;
      case 1:
        bytes = bytes.slice(0, at);
        break;
      case 2:
        bytes.splice(at, 0, ...Array.from({ length: 1 + random.below(8) }, () => random.below(256)));
        break;
      case 3: {
        const other = seeds[random.below(seeds.length)];
        const from = random.below(other.length);
        bytes.splice(at, random.below(16), ...other.slice(from, from + 1 + random.below(32)));
        break;
      }
      default:
        bytes[at] = [0, 255, 0x21, 0x2c, 0x3b][random.below(5)];
    }
  }
  return Uint8Array.from(bytes.map((b) => b & 255));
}

/** Runs the parser on one input: it may only throw plain errors with one of the given sentences. */
export function expectOnly(sentences: readonly string[], run: () => void, input: Uint8Array | string) {
  try {
    run();
  } catch (error) {
    const message = error instanceof Error ? `${error.constructor.name}: ${error.message}` : String(error);
    if (!(error instanceof Error) || error.constructor !== Error || !sentences.includes(error.message)) {
      const shown = typeof input === "string" ? JSON.stringify(input) : Buffer.from(input).toString("hex");
      expect.fail(`${message} for ${shown}`);
    }
  }
}
