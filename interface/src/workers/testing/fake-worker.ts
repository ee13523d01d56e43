// A worker stand-in for the codec clients' tests: records what is posted and transferred, and
// lets a test emit the worker's messages and error events.
import type { WorkerJobDeps } from "../job";

export class FakeWorker {
  posted: unknown[] = [];
  transferred: Transferable[][] = [];
  terminated = false;
  private listeners: Record<string, ((event: any) => void)[]> = {};
  postMessage(message: unknown, transfer: Transferable[] = []) {
    this.posted.push(message);
    this.transferred.push(transfer);
  }
  terminate() {
    this.terminated = true;
  }
  addEventListener(type: string, listener: (event: any) => void) {
    (this.listeners[type] ??= []).push(listener);
  }
  emit(type: "message" | "error", event: unknown) {
    for (const listener of this.listeners[type] ?? []) listener(event);
  }
}

/** Client deps over fake workers and the (fake) timers of vitest; `workers` lists every worker made. */
export function fakeWorkerDeps(): { deps: WorkerJobDeps; workers: FakeWorker[] } {
  const workers: FakeWorker[] = [];
  return {
    workers,
    deps: {
      createWorker: () => {
        const worker = new FakeWorker();
        workers.push(worker);
        return worker;
      },
      setTimer: (callback, ms) => setTimeout(callback, ms),
      clearTimer: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
    },
  };
}
