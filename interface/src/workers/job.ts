// One job in a new worker, as both codec clients run it: post the request with its buffers
// transferred, settle on the worker's answer, its error event, a time-out or an abort, and end
// every outcome the same way (timer stopped, worker terminated, signal no longer listened to).

/** The parts of a worker a job uses. */
export interface JobWorker {
  postMessage(message: unknown, transfer: Transferable[]): void;
  terminate(): void;
  addEventListener(type: "message", listener: (event: MessageEvent) => void): void;
  addEventListener(type: "error", listener: (event: ErrorEvent) => void): void;
}

export interface WorkerJobDeps {
  createWorker(): JobWorker;
  setTimer(callback: () => void, ms: number): unknown;
  clearTimer(handle: unknown): void;
}

export interface WorkerJob<T> {
  request: unknown;
  transfer: Transferable[];
  signal?: AbortSignal;
  timeoutMs: number;
  messages: { timedOut: string; workerFailed: string; aborted: string };
  /** Reads one message: `{ result }` ends the job, undefined waits for more; a throw fails it. */
  onMessage(data: unknown): { result: T } | undefined;
}

export function timerDeps(createWorker: () => JobWorker): WorkerJobDeps {
  return {
    createWorker,
    setTimer: (callback, ms) => setTimeout(callback, ms),
    clearTimer: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
  };
}

function abortError(message: string): Error {
  const error = new Error(message);
  error.name = "AbortError";
  return error;
}

export function runWorkerJob<T>(job: WorkerJob<T>, deps: WorkerJobDeps): Promise<T> {
  return new Promise((resolve, reject) => {
    const worker = deps.createWorker();
    let settled = false;
    let timer: unknown;
    const onAbort = () => finish(() => reject(abortError(job.messages.aborted)));
    function finish(outcome: () => void) {
      if (settled) return;
      settled = true;
      deps.clearTimer(timer);
      worker.terminate();
      job.signal?.removeEventListener("abort", onAbort);
      outcome();
    }
    timer = deps.setTimer(() => finish(() => reject(new Error(job.messages.timedOut))), job.timeoutMs);
    if (job.signal?.aborted) {
      onAbort();
      return;
    }
    job.signal?.addEventListener("abort", onAbort, { once: true });
    worker.addEventListener("message", (event: MessageEvent) => {
      if (settled) return;
      let answer: { result: T } | undefined;
      try {
        answer = job.onMessage(event.data);
      } catch (error) {
        finish(() => reject(error));
        return;
      }
      if (answer) finish(() => resolve(answer.result));
    });
    worker.addEventListener("error", (event: ErrorEvent) => {
      finish(() => reject(new Error(event.message || job.messages.workerFailed)));
    });
    worker.postMessage(job.request, job.transfer);
  });
}
