import { describe, expect, it } from "vitest";
import { yieldToEvents } from "./yield";

describe("yieldToEvents", () => {
  it("resumes every loop that yields at once, in the order they yielded, after pending timers", async () => {
    const order: string[] = [];
    setTimeout(() => order.push("timer set before"), 0);
    await Promise.all(["a", "b", "c"].map((name) => yieldToEvents().then(() => order.push(name))));
    expect(order).toEqual(["timer set before", "a", "b", "c"]);
  });
});
