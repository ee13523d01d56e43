// Mounts the whole workspace on a test page with a fake shell: "Choose files" answers two
// generated files (a short WebM clip and a PNG poster), folder writes are kept in memory.
import { mount } from "svelte";
import Workspace from "../Workspace.svelte";
import type { ExportItemRoad } from "../export/export-run";
import { makeSyntheticClip } from "../../engine/synthetic-clip";

export interface FakeShellLog {
  commands: string[];
  written: Array<{ name: string; conflict: string; size: number; typed: boolean }>;
  downloads: Array<{ name: string; size: number; type: string }>;
  /** Per export job: the item's name, its kept range and its layers as kind, start and end. */
  jobs: Array<{ name: string; range: [number, number]; layers: Array<[string, number, number]> }>;
}

async function posterPng(): Promise<Uint8Array> {
  const canvas = document.createElement("canvas");
  canvas.width = 480;
  canvas.height = 320;
  const context = canvas.getContext("2d")!;
  const gradient = context.createLinearGradient(0, 0, 480, 320);
  gradient.addColorStop(0, "#2f7d5b");
  gradient.addColorStop(1, "#e7c66a");
  context.fillStyle = gradient;
  context.fillRect(0, 0, 480, 320);
  context.fillStyle = "#fff";
  context.font = "bold 44px sans-serif";
  context.fillText("Poster", 40, 90);
  const blob = await new Promise<Blob>((resolve) => canvas.toBlob((b) => resolve(b!), "image/png"));
  return new Uint8Array(await blob.arrayBuffer());
}

export interface HostOptions {
  names?: [string, string];
  existing?: string[];
  /** Answers of the folder dialog in turn; after the last, a folder is chosen. */
  picks?: Array<"fail" | "cancel" | "folder">;
}

export async function mountWorkspace(options: HostOptions = {}) {
  const [clipName, posterName] = options.names ?? ["Harbour walk.webm", "Poster.png"];
  const files = new Map<string, { name: string; bytes: Uint8Array }>([
    ["t-clip", { name: clipName, bytes: new Uint8Array(await (await makeSyntheticClip()).arrayBuffer()) }],
    ["t-poster", { name: posterName, bytes: await posterPng() }],
  ]);
  const folder = new Set(options.existing ?? []);
  const log: FakeShellLog = { commands: [], written: [], downloads: [], jobs: [] };
  const invoke = async (command: string, args: Record<string, unknown> = {}): Promise<unknown> => {
    log.commands.push(command);
    switch (command) {
      case "pick_source_files":
        return [...files].map(([token, file]) => ({ token, name: file.name }));
      case "read_source_file": {
        const file = files.get(args.token as string);
        if (!file) throw "Unknown source file";
        return file.bytes.slice().buffer;
      }
      case "release_source_file":
        return null;
      case "pick_export_directory": {
        const pick = options.picks?.shift() ?? "folder";
        if (pick === "fail") throw "Folder selection unavailable";
        if (pick === "cancel") return null;
        return { token: "folder-1", label: "/home/user/Videos/Exports" };
      }
      case "write_export_file": {
        if (args.token !== "folder-1") throw "Choose an export folder first";
        const bytes = args.bytes as Uint8Array;
        let name = args.name as string;
        if (folder.has(name)) {
          if (args.conflict === "skip") return null;
          const dot = name.lastIndexOf(".");
          let n = 2;
          while (folder.has(`${name.slice(0, dot)} (${n})${name.slice(dot)}`)) n += 1;
          name = `${name.slice(0, dot)} (${n})${name.slice(dot)}`;
        }
        folder.add(name);
        log.written.push({
          name,
          conflict: args.conflict as string,
          size: bytes.length,
          typed: bytes instanceof Uint8Array,
        });
        return name;
      }
      default:
        throw `Unknown command ${command}`;
    }
  };
  const target = document.getElementById("app") ?? document.body;
  mount(Workspace, {
    target,
    props: {
      seams: {
        invoke,
        inShell: true,
        listenEvent: async () => () => {},
        platform: async () => ({ available: false }),
        download: (blob: Blob, name: string) => log.downloads.push({ name, size: blob.size, type: blob.type }),
        exportItem: async (...args: Parameters<ExportItemRoad>) => {
          const [item, settings] = args;
          const layers = (settings.layers ?? []).map((l) => [l.kind, l.start, l.end] as [string, number, number]);
          log.jobs.push({ name: item.name, range: [settings.start, settings.end], layers });
          return (await import("../../engine/export-item")).exportItem(...args);
        },
      },
    },
  });
  Object.assign(window, { __shellLog: log });
}
