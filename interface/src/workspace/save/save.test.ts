import { describe, expect, it, vi } from "vitest";
import { unzipSync } from "fflate";
import { DestinationState, pickExportDestination } from "./destination";
import { defaultFilenamePattern, type Naming } from "./naming";
import { saveExports, type Destination, type Invoke, type SavableItem } from "./save";
import { saveTexts } from "./save-texts";

let nextId = 0;
function finished(name: string, content = name, format = "mp4"): SavableItem {
  nextId += 1;
  return {
    id: `id-${nextId}`,
    name,
    kind: "video",
    settings: { format },
    result: { blob: new Blob([content]) },
  };
}

function unfinished(name: string): SavableItem {
  return { ...finished(name), result: undefined };
}

const folder: Destination = { kind: "desktop", token: "tok", label: "/home/user/Exports" };
const naming = (): Naming => ({ template: defaultFilenamePattern, overrides: {} });

/** A shell that keeps written files by name and answers like write_export_file. */
function fakeShell(existing: string[] = [], refuse: Record<string, string> = {}) {
  const files = new Map<string, Uint8Array>(existing.map((name) => [name, new Uint8Array()]));
  const calls: Array<{ token: string; name: string; conflict: string; bytes: unknown }> = [];
  const invoke = vi.fn(async (command: string, args: Record<string, unknown> = {}) => {
    if (command !== "write_export_file") throw "Unknown command";
    const { token, name, bytes, conflict } = args as {
      token: string;
      name: string;
      bytes: Uint8Array;
      conflict: string;
    };
    calls.push({ token, name, conflict, bytes });
    if (token !== "tok") throw "Choose an export folder first";
    if (refuse[name]) throw refuse[name];
    if (!files.has(name)) {
      files.set(name, bytes);
      return name;
    }
    if (conflict === "skip") return null;
    const dot = name.lastIndexOf(".");
    for (let n = 2; ; n += 1) {
      const candidate = `${name.slice(0, dot)} (${n})${name.slice(dot)}`;
      if (!files.has(candidate)) {
        files.set(candidate, bytes);
        return candidate;
      }
    }
  });
  return { files, calls, invoke };
}

function plan(items: SavableItem[]) {
  return items.map((item) => ({ item, name: item.name.replace(/\.\w+$/, "-vantrel.mp4") }));
}

describe("saveExports to a folder", () => {
  const cases: Array<{
    title: string;
    items: SavableItem[];
    existing?: string[];
    refuse?: Record<string, string>;
    token?: string;
    policy: "keep-both" | "skip";
    message?: string;
    failure?: string;
    sent: string[];
  }> = [
    {
      title: "one file",
      items: [finished("a.mov")],
      policy: "keep-both",
      message: "Saved 1 file to /home/user/Exports. a-vantrel.mp4",
      sent: ["a-vantrel.mp4"],
    },
    {
      title: "two files, the second skipped",
      items: [finished("a.mov"), finished("b.mov")],
      existing: ["b-vantrel.mp4"],
      policy: "skip",
      message: "Saved 1 file to /home/user/Exports · 1 skipped. a-vantrel.mp4",
      sent: ["a-vantrel.mp4", "b-vantrel.mp4"],
    },
    {
      title: "every file skipped",
      items: [finished("a.mov"), finished("b.mov")],
      existing: ["a-vantrel.mp4", "b-vantrel.mp4"],
      policy: "skip",
      message: "Saved 0 files to /home/user/Exports · 2 skipped.",
      sent: ["a-vantrel.mp4", "b-vantrel.mp4"],
    },
    {
      title: "keep both lists the shell's name",
      items: [finished("clip.mov"), finished("b.mov")],
      existing: ["clip-vantrel.mp4"],
      policy: "keep-both",
      message: "Saved 2 files to /home/user/Exports. clip-vantrel (2).mp4, b-vantrel.mp4",
      sent: ["clip-vantrel.mp4", "b-vantrel.mp4"],
    },
    {
      title: "the shell refuses the second of three",
      items: [finished("a.mov"), finished("b.mov"), finished("c.mov")],
      refuse: { "b-vantrel.mp4": "Invalid export filename" },
      policy: "keep-both",
      failure: "Saved 1 file(s): a-vantrel.mp4; 0 skipped before saving stopped. Invalid export filename",
      sent: ["a-vantrel.mp4", "b-vantrel.mp4"],
    },
    {
      title: "a folder token the shell no longer knows",
      items: [finished("a.mov")],
      token: "replaced",
      policy: "keep-both",
      failure: "Saved 0 file(s); 0 skipped before saving stopped. Choose an export folder first",
      sent: ["a-vantrel.mp4"],
    },
    {
      title: "the first file refused after a skip",
      items: [finished("a.mov"), finished("b.mov")],
      existing: ["a-vantrel.mp4"],
      refuse: { "b-vantrel.mp4": "No space left on device (os error 28)" },
      policy: "skip",
      failure: "Saved 0 file(s); 1 skipped before saving stopped. No space left on device (os error 28)",
      sent: ["a-vantrel.mp4", "b-vantrel.mp4"],
    },
  ];

  it.each(cases)("$title", async ({ items, existing, refuse, token, policy, message, failure, sent }) => {
    const shell = fakeShell(existing, refuse);
    const destination = token ? { ...folder, token } : folder;
    const run = saveExports(plan(items), destination, policy, { invoke: shell.invoke, download: vi.fn() });
    if (failure) await expect(run).rejects.toThrow(failure);
    else await expect(run).resolves.toBe(message);
    expect(shell.calls.map((call) => call.name)).toEqual(sent);
    expect(shell.calls.every((call) => call.token === (token ?? "tok") && call.conflict === policy)).toBe(true);
  });

  it("sends the bytes as a typed array", async () => {
    const shell = fakeShell();
    await saveExports(plan([finished("a.mov", "hello")]), folder, "keep-both", {
      invoke: shell.invoke,
      download: vi.fn(),
    });
    const bytes = shell.calls[0]!.bytes;
    expect(bytes).toBeInstanceOf(Uint8Array);
    expect(new TextDecoder().decode(bytes as Uint8Array)).toBe("hello");
  });

  it("stops before sending an output over 150 MB, keeping what was saved", async () => {
    const shell = fakeShell();
    const big = finished("big.mov");
    const size = vi.spyOn(big.result!.blob, "size", "get").mockReturnValue(157_286_401);
    const read = vi.spyOn(big.result!.blob, "arrayBuffer");
    const run = saveExports(plan([finished("a.mov"), big]), folder, "keep-both", {
      invoke: shell.invoke,
      download: vi.fn(),
    });
    await expect(run).rejects.toThrow(
      "Saved 1 file(s): a-vantrel.mp4; 0 skipped before saving stopped. Error: " + saveTexts.folderLimit,
    );
    expect(read).not.toHaveBeenCalled();
    expect(shell.calls).toHaveLength(1);
    size.mockRestore();
  });

  it("stops when an output disappears during the save", async () => {
    const second = finished("b.mov");
    const shell = fakeShell();
    shell.invoke.mockImplementationOnce(async () => {
      second.result = undefined;
      return "a-vantrel.mp4";
    });
    const run = saveExports(plan([finished("a.mov"), second]), folder, "keep-both", {
      invoke: shell.invoke,
      download: vi.fn(),
    });
    await expect(run).rejects.toThrow(
      "Saved 1 file(s): a-vantrel.mp4; 0 skipped before saving stopped. Error: No downloadable output for b.mov.",
    );
  });
});

describe("saveExports before anything is sent", () => {
  it.each([
    ["nothing planned", [], "Export at least one file before saving."],
    [
      "an item without output",
      [finished("a.mov"), unfinished("b.mov")],
      "No downloadable output for b.mov. Export it first.",
    ],
  ])("%s", async (_, items, message) => {
    const shell = fakeShell();
    const download = vi.fn();
    for (const destination of [folder, { kind: "download" } as Destination]) {
      await expect(
        saveExports(plan(items), destination, "keep-both", { invoke: shell.invoke, download }),
      ).rejects.toThrow(message);
    }
    expect(shell.calls).toHaveLength(0);
    expect(download).not.toHaveBeenCalled();
  });
});

describe("saveExports as a download", () => {
  it("hands one file over unchanged under its planned name", async () => {
    const download = vi.fn();
    const item = finished("clip.mov");
    const message = await saveExports(plan([item]), { kind: "download" }, "keep-both", { invoke: vi.fn(), download });
    expect(message).toBe("Download started: clip-vantrel.mp4");
    expect(download).toHaveBeenCalledWith(item.result!.blob, "clip-vantrel.mp4");
  });

  it("packs several files into one stored ZIP in planned order", async () => {
    const download = vi.fn();
    const items = [finished("a.mov", "first"), finished("b.mov", "second"), finished("c.mov", "third")];
    const message = await saveExports(plan(items), { kind: "download" }, "keep-both", { invoke: vi.fn(), download });
    expect(message).toBe("Download started: vantrel-exports.zip (3 files)");
    const [blob, name] = download.mock.calls[0]! as [Blob, string];
    expect(name).toBe("vantrel-exports.zip");
    expect(blob.type).toBe("application/zip");
    const bytes = new Uint8Array(await blob.arrayBuffer());
    const entries = unzipSync(bytes);
    expect(Object.keys(entries)).toEqual(["a-vantrel.mp4", "b-vantrel.mp4", "c-vantrel.mp4"]);
    expect(new TextDecoder().decode(entries["b-vantrel.mp4"])).toBe("second");
    // Every local header's compression method is 0 (stored).
    const view = new DataView(bytes.buffer);
    for (let offset = 0; offset + 4 <= bytes.length; offset += 1) {
      if (view.getUint32(offset, true) === 0x04034b50) expect(view.getUint16(offset + 8, true)).toBe(0);
    }
  });
});

describe("DestinationState", () => {
  function state(invoke: Invoke = fakeShell().invoke) {
    const download = vi.fn();
    return { destination: new DestinationState({ invoke, download }), download };
  }

  it("starts as a download that keeps both", () => {
    const { destination } = state();
    expect(destination.destination).toEqual({ kind: "download" });
    expect(destination.policy).toBe("keep-both");
    expect(destination.folderChosen).toBe(false);
  });

  it("saves under the names, destination and policy of the moment it was prepared", async () => {
    const shell = fakeShell(["a-vantrel.mp4"]);
    const { destination } = state(shell.invoke);
    destination.choose(folder, "skip");
    const record = naming();
    const items = [finished("a.mov"), finished("b.mov")];
    const saver = destination.prepareSave(items, record);
    record.template = "{name}-changed";
    destination.choose({ kind: "download" }, "keep-both");
    await expect(saver(items)).resolves.toBe("Saved 1 file to /home/user/Exports · 1 skipped. b-vantrel.mp4");
  });

  it("saves only finished items that were planned, in planned order", async () => {
    const shell = fakeShell();
    const { destination } = state(shell.invoke);
    destination.choose(folder, "keep-both");
    const [a, b, c] = [finished("a.mov"), finished("b.mov"), finished("c.mov")];
    const saver = destination.prepareSave([a, b], naming());
    await saver([c, b, a]);
    expect(shell.calls.map((call) => call.name)).toEqual(["a-vantrel.mp4", "b-vantrel.mp4"]);
  });

  it("plans counters over the whole prepared list", async () => {
    const { destination, download } = state();
    const [first, second] = [finished("clip.mov"), finished("clip.mp4")];
    await destination.prepareSave([first, second], naming())([second]);
    expect(download).toHaveBeenCalledWith(second.result!.blob, "clip-vantrel (2).mp4");
  });

  it("refuses a second save while one runs and sends nothing for it", async () => {
    let release!: (name: string) => void;
    const invoke = vi.fn(() => new Promise<unknown>((resolve) => (release = resolve)));
    const { destination } = state(invoke);
    destination.choose(folder, "keep-both");
    const items = [finished("a.mov")];
    const first = destination.prepareSave(items, naming())(items);
    await vi.waitFor(() => expect(invoke).toHaveBeenCalledTimes(1));
    expect(destination.saving).toBe(true);
    await expect(destination.prepareSave(items, naming())(items)).rejects.toThrow("A save is already in progress.");
    expect(invoke).toHaveBeenCalledTimes(1);
    release("a-vantrel.mp4");
    await first;
    expect(destination.saving).toBe(false);
  });

  it("clears the saving flag after a failure", async () => {
    const { destination } = state();
    await expect(destination.prepareSave([], naming())([])).rejects.toThrow(saveTexts.nothingToSave);
    expect(destination.saving).toBe(false);
  });
});

describe("pickExportDestination", () => {
  it.each([
    ["a selection", { token: "t1", label: "/tmp/out" }, { kind: "desktop", token: "t1", label: "/tmp/out" }],
    ["a cancelled dialog", null, null],
  ])("answers %s", async (_, answer, expected) => {
    const invoke = vi.fn(async () => answer);
    await expect(pickExportDestination(invoke, true)).resolves.toEqual(expected);
    expect(invoke).toHaveBeenCalledWith("pick_export_directory");
  });

  it("passes a failure on", async () => {
    const invoke = vi.fn(async () => {
      throw "Folder selection unavailable";
    });
    await expect(pickExportDestination(invoke, true)).rejects.toBe("Folder selection unavailable");
  });
});
