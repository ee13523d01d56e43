/**
 * Process start → first paint of the start page (goal ≤ 400 ms). The start is the executable's
 * own start time from /proc; the paint is the page's first-contentful-paint entry. The native
 * peer is the engine's own MiniBrowser started the same way and sent to a local page with the
 * same text (it pays one extra WebDriver navigation). Median of several runs each; prints the
 * ratio, and where the time goes: when the page's navigation starts (the process, its web
 * process and the shell's start-up) and how long the page then takes to paint (its scripts).
 */
import { mkdtempSync, readdirSync, readFileSync, readlinkSync, realpathSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect, test } from "vitest";
import { defaultBinary, startApp, type App } from "../e2e/harness";

const RUNS = Number(process.env.VANTREL_BENCH_RUNS ?? 5);
const MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";
const CLOCK_TICKS = 100; // USER_HZ on Linux

// Wall-clock start of a process, from its start in ticks after boot and the current uptime.
function startedAtMs(pid: number): number {
  const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  const startTicks = Number(fields[19]);
  const uptime = Number(readFileSync("/proc/uptime", "utf8").split(" ")[0]);
  return Date.now() - (uptime - startTicks / CLOCK_TICKS) * 1000;
}

function newestProcessOf(executable: string): number {
  const target = realpathSync(executable);
  const pids = readdirSync("/proc")
    .filter((e) => /^\d+$/.test(e))
    .map(Number)
    .filter((pid) => {
      try {
        return readlinkSync(`/proc/${pid}/exe`) === target;
      } catch {
        return false;
      }
    });
  if (pids.length === 0) throw new Error(`no running ${executable}`);
  return Math.max(...pids);
}

interface Paint {
  /** Process start to first paint. */
  total: number;
  /** Process start to the start of the page's navigation. */
  navigation: number;
}

const firstPaint = (app: App) =>
  app.waitFor<{ origin: number; paint: number } | 0>(
    `const e = performance.getEntriesByName("first-contentful-paint")[0];
     return e ? { origin: performance.timeOrigin, paint: e.startTime } : 0;`,
  );

async function measure(binary: string, page?: string): Promise<Paint> {
  const app = await startApp({ binary });
  try {
    const started = startedAtMs(newestProcessOf(binary));
    if (page) await app.navigate(page);
    const paint = await firstPaint(app);
    if (!paint) throw new Error("no first paint");
    return {
      total: paint.origin + paint.paint - started,
      navigation: paint.origin - started,
    };
  } finally {
    await app.stop();
  }
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

test("process start to first paint of the start page", async () => {
  const dir = mkdtempSync(join(tmpdir(), "vantrel-paint-"));
  const peerPage = join(dir, "index.html");
  writeFileSync(peerPage, '<!doctype html><html lang="en"><title>Vantrel</title><div class="vantrel">Vantrel</div>');
  try {
    const oursRuns: Paint[] = [];
    const peerRuns: Paint[] = [];
    for (let i = 0; i < RUNS; i++) {
      oursRuns.push(await measure(defaultBinary()));
      peerRuns.push(await measure(MINIBROWSER, `file://${peerPage}`));
    }
    const ours = oursRuns.map((run) => run.total);
    const peer = peerRuns.map((run) => run.total);
    const a = median(ours);
    const b = median(peer);
    const phases = (runs: Paint[]) => {
      const navigation = median(runs.map((run) => run.navigation));
      const page = median(runs.map((run) => run.total - run.navigation));
      return `navigation starts at ${navigation.toFixed(0)} ms, the page paints ${page.toFixed(0)} ms later`;
    };
    console.log(
      `first paint after process start, median of ${RUNS}: vantrel ${a.toFixed(0)} ms ` +
        `(runs ${ours.map((v) => v.toFixed(0)).join(", ")}; goal ≤ 400 ms), ` +
        `MiniBrowser ${b.toFixed(0)} ms (runs ${peer.map((v) => v.toFixed(0)).join(", ")}); ratio ${(a / b).toFixed(2)}`,
    );
    console.log(`medians: vantrel ${phases(oursRuns)}; MiniBrowser ${phases(peerRuns)}`);
    expect(a).toBeGreaterThan(0);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
