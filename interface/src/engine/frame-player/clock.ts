// The time of a player that runs on the wall clock: where it started, when, and whether it runs.
export class PlaybackClock {
  private from = 0;
  private since = 0;
  private running = false;

  constructor(
    private readonly duration: number,
    private readonly now: () => number = () => performance.now(),
  ) {}

  get paused(): boolean {
    return !this.running;
  }

  /** Seconds into the clip, never past its end. */
  get time(): number {
    const elapsed = this.running ? (this.now() - this.since) / 1000 : 0;
    return Math.min(this.duration, this.from + elapsed);
  }

  get ended(): boolean {
    return this.time >= this.duration;
  }

  /** Moves to `seconds` (within the clip), keeping the running state. */
  seek(seconds: number): void {
    this.from = Math.min(this.duration, Math.max(0, seconds));
    this.since = this.now();
  }

  start(): void {
    if (this.running) return;
    this.seek(this.ended ? 0 : this.time);
    this.running = true;
  }

  stop(): void {
    if (!this.running) return;
    this.from = this.time;
    this.running = false;
  }
}
