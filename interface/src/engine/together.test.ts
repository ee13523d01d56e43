import { describe, expect, it } from "vitest";
import { together } from "./together.ts";

describe("work started together and answered in order", () => {
  it("reports the first failure in order and leaves the later ones handled", async () => {
    const unhandled: unknown[] = [];
    const onUnhandled = (reason: unknown) => unhandled.push(reason);
    process.on("unhandledRejection", onUnhandled);
    try {
      const later = Promise.reject(new Error("second"));
      const [first, second] = together([Promise.reject(new Error("first")), later]);
      await expect(first).rejects.toThrow("first");
      // The second answer is never taken, as when the first failure ends the work.
      await new Promise((resolve) => setTimeout(resolve, 10));
      expect(unhandled).toEqual([]);
      expect(second).toBe(later);
    } finally {
      process.off("unhandledRejection", onUnhandled);
    }
  });

  it("gives every answer once awaited", async () => {
    const [a, b] = together([Promise.resolve(1), new Promise<string>((resolve) => setTimeout(() => resolve("b"), 1))]);
    expect(await a).toBe(1);
    expect(await b).toBe("b");
  });
});
