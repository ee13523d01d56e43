// Every command the interface may send to the desktop shell, with its arguments and its answer,
// and the name of the event that brings dropped files in. The shell's tests read the names of
// this interface (one quoted key at the start of each line) and compare them with the shell's
// command table and its permission table.

/** One file the shell registered: its token and its file name. */
export interface ShellSource {
  token: string;
  name: string;
}

/** The export folder the user chose: its token and the label shown for it. */
export interface ShellFolder {
  token: string;
  label: string;
}

/** The page's error-report scope as the shell keeps it for its reports. */
export interface ShellReportScope {
  user?: object;
  tags?: object;
  extra?: object;
  contexts?: object;
}

// The keys stay quoted, one to a line: the shell's tests read them.
// prettier-ignore
export interface ShellCommands {
  /** The newer release's version, or null when there is none. */
  "check_update": { args: Record<string, never>; answer: string | null };
  /** Never answers on success: the program restarts. */
  "install_update": { args: { version: string }; answer: null };
  "read_source_file": { args: { token: string }; answer: ArrayBuffer };
  "write_export_file": {
    args: { token: string; name: string; bytes: Uint8Array; conflict: "keep-both" | "skip" };
    /** The name written, or null when the file was skipped. */
    answer: string | null;
  };
  "pick_source_files": { args: Record<string, never>; answer: ShellSource[] };
  "reveal_source_file": { args: { token: string }; answer: null };
  "set_crash_reporting": { args: { enabled: boolean }; answer: unknown };
  "release_source_file": { args: { token: string }; answer: null };
  /** Null when the user closed the dialog without choosing. */
  "pick_export_directory": { args: Record<string, never>; answer: ShellFolder | null };
  "crash_reporting_enabled": { args: Record<string, never>; answer: boolean };
  "plugin:event|listen": { args: { event: string; target: { kind: "Any" }; handler: number }; answer: number };
  "plugin:event|unlisten": { args: { event: string; eventId: number }; answer: null };
  "plugin:native-media|get_platform": { args: Record<string, unknown>; answer: unknown };
  /** Error reports (only while reporting is on): one breadcrumb, which the shell drops. */
  "plugin:sentry|breadcrumb": { args: { breadcrumb: object }; answer: null };
  /** One envelope of the error-report service's protocol, as its text. */
  "plugin:sentry|envelope": { args: { envelope: string }; answer: null };
  /** What the page holds on its scopes; each key given replaces the shell's. */
  "plugin:sentry|scope": { args: { scope: ShellReportScope }; answer: null };
}

export type ShellCommandName = keyof ShellCommands;
export type ShellArgs<C extends ShellCommandName> = ShellCommands[C]["args"];
export type ShellAnswer<C extends ShellCommandName> = ShellCommands[C]["answer"];

/** The event by which the shell hands over files dropped on the window (a list of `ShellSource`). */
export const SOURCE_DROP_EVENT = "vantrel-source-drop";
