import { describe, expect, it } from "vitest";
import { newId, uuidFromRandomBytes } from "./id";

describe("newId", () => {
  it("uses the engine's generator when present", () => {
    expect(newId({ randomUUID: () => "ABCDEF01-2345-4678-8abc-def012345678", getRandomValues: (a) => a })).toBe(
      "abcdef01-2345-4678-8abc-def012345678",
    );
    expect(newId()).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  });

  it("falls back to random bytes with the version and variant bits set", () => {
    for (const fill of [0x00, 0xff, 0x5a]) {
      const id = uuidFromRandomBytes({
        getRandomValues: <T extends ArrayBufferView>(a: T) => ((a as unknown as Uint8Array).fill(fill), a),
      });
      expect(id).toHaveLength(36);
      expect(id[14]).toBe("4");
      expect("89ab").toContain(id[19]);
      expect(id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/);
    }
    const fallback = newId({ getRandomValues: (a) => crypto.getRandomValues(a) });
    expect(fallback[14]).toBe("4");
  });
});
