import { describe, expect, it, vi } from "vitest";
import { addGeneratedSample, addSampleFile, loadScenario, type ScenarioHooks, type ScenarioLike } from "./add-samples";
import { workspaceLimit } from "./budget";
import { initialWorkspaceState } from "../state";
import { fakeRoads, heldItem, sizedFile, wavProbe } from "../test-support";

const scenario: ScenarioLike = {
  title: "Compress or convert three audio files",
  task: "Try MP3.",
  expect: "Check sizes.",
  assistPrompt: "Make it smaller.",
  sequence: { seconds: 0.75, background: "#ffffff", transparent: false, fps: 24 },
};

function hooks(files: File[]) {
  return {
    scenarioFiles: vi.fn(async () => files),
    configureScenario: vi.fn(),
    applySequence: vi.fn(),
    setPrompt: vi.fn(),
  } satisfies ScenarioHooks<ScenarioLike>;
}

describe("loadScenario", () => {
  it.each([
    [["aac", "opus"], "m4a"],
    [["opus"], "ogg"],
    [[], undefined],
  ] as const)("with encoders %j configures the new items for %s", async (codecs, audioFormat) => {
    const { roads } = fakeRoads({ probes: { "a.wav": wavProbe, "b.wav": wavProbe } });
    roads.canEncode = async (codec) => (codecs as readonly string[]).includes(codec);
    const state = initialWorkspaceState();
    state.queue.push(heldItem("old"));
    state.selection = ["old"];
    state.editing = "old";
    const h = hooks([sizedFile("a.wav", 2), sizedFile("b.wav", 2), sizedFile("bad.bin", 2)]);
    await loadScenario(state, roads, h, scenario);
    const fresh = state.queue.slice(1);
    expect(h.configureScenario).toHaveBeenCalledWith(scenario, fresh, audioFormat);
    expect(h.applySequence).toHaveBeenCalledWith(scenario.sequence);
    expect(h.setPrompt).toHaveBeenCalledWith("Make it smaller.", ["id-1", "id-2"]);
    expect(state.selection).toEqual(["id-1", "id-2"]);
    expect(state).toMatchObject({ batchView: true, editing: null, adding: false });
    expect(state.message).toBe(
      "bad.bin: Error: Input has an unsupported or unrecognizable format.\n" +
        "Loaded 2/3 files: Compress or convert three audio files. Try MP3. What to check: Check sizes.",
    );
  });

  it("reports a failure of the workflow's files and does nothing while busy", async () => {
    const { roads } = fakeRoads();
    const state = initialWorkspaceState();
    const h = hooks([]);
    h.scenarioFiles.mockRejectedValue(new TypeError("Failed to fetch"));
    await loadScenario(state, roads, h, scenario);
    expect(state.message).toBe("Could not load scenario: TypeError: Failed to fetch");
    state.exporting = true;
    await loadScenario(state, roads, h, scenario);
    expect(h.scenarioFiles).toHaveBeenCalledTimes(1);
  });
});

describe("sample buttons", () => {
  it("a picked sample loads within the room left and reports its own sentence", async () => {
    const { roads } = fakeRoads({ probes: { "s.wav": wavProbe } });
    const state = initialWorkspaceState();
    state.queue.push(heldItem("old", 1000));
    const load = vi.fn(async (room: number) => {
      expect(room).toBe(workspaceLimit - 1000);
      return sizedFile("s.wav", 2);
    });
    await addSampleFile(state, roads, load);
    expect(state.queue).toHaveLength(2);
    await addSampleFile(state, roads, async () => {
      throw new Error("This file would exceed the 100 MB workspace limit.");
    });
    expect(state.message).toBe("This file would exceed the 100 MB workspace limit.");
  });

  it("a failed generated sample shows the error's text form", async () => {
    const { roads } = fakeRoads();
    const state = initialWorkspaceState();
    await addGeneratedSample(state, roads, async () => {
      throw new Error("Encoder unavailable.");
    });
    expect(state.message).toBe("Error: Encoder unavailable.");
    expect(state.adding).toBe(false);
  });
});
