import { describe, expect, it } from "vitest";
import { checkBudget, workspaceLimit, workspaceUsage } from "./budget";
import { WORKSPACE_MSG } from "../messages";
import { initialWorkspaceState } from "../state";
import { heldItem } from "../test-support";

describe("workspace budget", () => {
  it.each([
    ["exactly at the limit", 0, false, undefined],
    ["one byte over", 1, false, WORKSPACE_MSG.budget],
    ["exactly at the limit, deletion pending", 0, true, undefined],
    ["one byte over, deletion pending", 1, true, WORKSPACE_MSG.budgetWithUndo],
  ])("%s", (_, over, pending, message) => {
    const state = initialWorkspaceState();
    state.queue.push(heldItem("a", 40 * 1_048_576));
    if (pending) state.deletions.push({ item: heldItem("d", 10 * 1_048_576), index: 1, enabled: true, deadline: 0 });
    const size = workspaceLimit - workspaceUsage(state) + over;
    const check = () => checkBudget(state, size);
    if (message) expect(check).toThrow(message);
    else expect(check).not.toThrow();
  });

  it("counts the native size of an item without bytes", () => {
    const state = initialWorkspaceState();
    const item = heldItem("n");
    state.queue.push({ ...item, file: undefined as unknown as File, sourceBytes: 5 });
    expect(workspaceUsage(state)).toBe(5);
  });
});
