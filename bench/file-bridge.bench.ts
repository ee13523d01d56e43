/**
 * File bridge benchmark in the real window: `read_source_file` of 100 MiB and
 * `write_export_file` of 1, 50 and 150 MiB, called from the page. Prints the time of each call,
 * the peak memory (VmHWM) of the shell and of the web content process during it, and the ratio
 * to a native peer measured in the same run (cat for the read, dd with fsync for the writes).
 * The read is measured beside the channel (the descriptor read by the web process) and inside it.
 * Both are measured beside the channel and inside it. Goals: the read within 0.3 s and 10× cat; the 150 MiB write within 2× dd with fsync, the shell's peak ≤ 1.2 GB.
 */
import { execFileSync } from "node:child_process";
import {
  closeSync,
  mkdirSync,
  mkdtempSync,
  openSync,
  readFileSync,
  realpathSync,
  rmSync,
  writeSync,
  writeFileSync,
} from "node:fs";
import { randomBytes } from "node:crypto";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, expect, test } from "vitest";

import { answerDialog, findPids, invoke, outcome, startCommand } from "../e2e/file-driving";
import { defaultBinary, startApp, type App } from "../e2e/harness";

const MiB = 1024 * 1024;

// Peak resident memory since the last reset, in MiB.
const peak = (pid: number) => +(/VmHWM:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, "utf8"))?.[1] ?? 0) / 1024;
const resetPeak = (pid: number) => writeFileSync(`/proc/${pid}/clear_refs`, "5");

function timed(run: () => void): number {
  const start = process.hrtime.bigint();
  run();
  return Number(process.hrtime.bigint() - start) / 1e9;
}

let app: App;
let work: string;
let pids: { shell: number; web: number };
const rows: string[] = [];

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "vantrel-bench-files-"));
  app = await startApp();
  await app.waitFor("return Boolean(window.__VANTREL_INTERNALS__)");
  pids = findPids(realpathSync(defaultBinary()));
});

afterAll(async () => {
  await app?.stop();
  console.log(["", "file bridge benchmark (real window)", ...rows, ""].join("\n"));
  rmSync(work, { recursive: true, force: true });
});

async function measured(
  label: string,
  run: () => Promise<{ seconds: number; ok: boolean; detail: string }>,
  peer: number,
  goal: string,
) {
  resetPeak(pids.shell);
  resetPeak(pids.web);
  const { seconds, ok, detail } = await run();
  const line =
    `${label.padEnd(26)} ${seconds.toFixed(3)} s  (native ${peer.toFixed(3)} s, ratio ${(seconds / peer).toFixed(1)}×)  ` +
    `shell peak ${peak(pids.shell).toFixed(0)} MiB, web peak ${peak(pids.web).toFixed(0)} MiB  ${goal}  ${ok ? "" : "FAILED: " + detail}`;
  rows.push(line);
  expect(ok, detail).toBe(true);
}

test("read 100 MiB, write 1, 50 and 150 MiB", async () => {
  // The source: exactly the largest accepted size, random so nothing compresses it.
  const source = join(work, "source-100MiB.bin");
  const fd = openSync(source, "w");
  for (let i = 0; i < 100; i++) writeSync(fd, randomBytes(MiB));
  closeSync(fd);
  const folder = join(work, "exports");
  mkdirSync(folder);

  await startCommand(app, "pick", "pick_source_files");
  await answerDialog("Add files to Vantrel", source);
  const picked = await outcome<{ token: string }[]>(app, "pick");
  const token = picked.value![0].token;

  await startCommand(app, "folder", "pick_export_directory");
  await answerDialog("Choose Vantrel export folder", folder);
  const folderToken = (await outcome<{ token: string }>(app, "folder")).value!.token;

  const catTime = timed(() => execFileSync("sh", ["-c", `cat "$1" > /dev/null`, "sh", source]));
  await invoke(app, "read_source_file", { token }); // once to warm the page cache like cat did
  for (const [label, options] of [
    ["read_source_file 100 MiB", {}],
    ["… inside the channel", { bytesInChannel: true }],
  ] as const) {
    await measured(
      label,
      async () => {
        const r = await app.executeAsync<{ seconds: number; length?: number; rejected?: string }>(
          `const [token, options, done] = arguments;
           const start = performance.now();
           window.__VANTREL_INTERNALS__.invoke("read_source_file", { token }, options).then(
             (b) => done({ seconds: (performance.now() - start) / 1000, length: b.byteLength }),
             (e) => done({ seconds: 0, rejected: String(e) }));`,
          [token, options],
        );
        return { seconds: r.seconds, ok: r.length === 100 * MiB, detail: r.rejected ?? `length ${r.length}` };
      },
      catTime,
      "(goal ≤ 0.3 s and ≤ 10× cat)",
    );
  }

  for (const size of [1, 50, 150]) {
    // The native peer copies already drawn random bytes into a new file and flushes it, as the
    // page hands over bytes it drew before its clock starts.
    const peerFile = join(work, `peer-${size}.bin`);
    writeFileSync(peerFile, readFileSync(source).subarray(0, Math.min(size, 100) * MiB));
    if (size > 100) writeFileSync(peerFile, randomBytes((size - 100) * MiB), { flag: "a" });
    const copyTime = timed(() =>
      execFileSync("dd", [`if=${peerFile}`, `of=${peerFile}.copy`, "bs=1M", "conv=fsync", "status=none"]),
    );
    rmSync(peerFile);
    rmSync(`${peerFile}.copy`);
    for (const bytesInChannel of size === 150 ? [false, true] : [false]) {
      await measured(
        bytesInChannel ? "… inside the channel" : `write_export_file ${size} MiB`,
        async () => {
          const r = await app.executeAsync<{ seconds: number; value?: string; rejected?: string }>(
            `const [token, size, bytesInChannel, done] = arguments;
             const bytes = new Uint8Array(size * 1024 * 1024);
             for (let i = 0; i < bytes.length; i += 65536) crypto.getRandomValues(bytes.subarray(i, i + 65536));
             const start = performance.now();
             window.__VANTREL_INTERNALS__.invoke("write_export_file", { token, name: "bench-" + size + ".bin", bytes, conflict: "keep-both" }, { bytesInChannel })
               .then((value) => done({ seconds: (performance.now() - start) / 1000, value }),
                     (e) => done({ seconds: 0, rejected: String(e) }));`,
            [folderToken, size, bytesInChannel],
          );
          let written = 0;
          try {
            written = readFileSync(join(folder, `bench-${size}.bin`)).length;
          } catch {}
          return {
            seconds: r.seconds,
            ok: r.value === `bench-${size}.bin` && written === size * MiB,
            detail: r.rejected ?? `${r.value}, ${written} bytes`,
          };
        },
        copyTime,
        size === 150 ? "(goal ≤ 2× dd, shell peak ≤ 1.2 GB)" : "",
      );
      rmSync(join(folder, `bench-${size}.bin`), { force: true });
    }
  }
});
