// The commands the page may call in the shell, each with its arguments and its answer, and the
// one event the shell sends. The shell's own command table is compared with these names in
// tests/app/command_contract_test.cpp.

/** A picked or dropped file, known to the page only by its token. */
export interface ShellSource {
  token: string;
  name: string;
}

/** The chosen export folder: its token and the path shown to the user. */
export interface ShellFolderSelection {
  token: string;
  label: string;
}

/** How write_export_file treats a name that is taken. */
export type ShellConflictPolicy = "skip" | "keep-both";

export interface ShellCommands {
  "check_update": { args: Record<string, never>; answer: unknown };
  "install_update": { args: { version: string }; answer: unknown };
  "pick_source_files": { args: Record<string, never>; answer: ShellSource[] };
  "read_source_file": { args: { token: string }; answer: ArrayBuffer };
  "reveal_source_file": { args: { token: string }; answer: null };
  "release_source_file": { args: { token: string }; answer: null };
  "pick_export_directory": { args: Record<string, never>; answer: ShellFolderSelection | null };
  "write_export_file": {
    args: { token: string; name: string; bytes: Uint8Array; conflict: ShellConflictPolicy };
    answer: string | null;
  };
  "set_crash_reporting": { args: { enabled: boolean }; answer: null };
  "crash_reporting_enabled": { args: Record<string, never>; answer: boolean };
  "plugin:event|listen": { args: { event: string; target: { kind: string; label?: string }; handler: number }; answer: number };
  "plugin:event|unlisten": { args: { event: string; eventId: number }; answer: null };
  "plugin:native-media|get_platform": { args: { payload: object }; answer: { available: boolean } };
  "plugin:sentry|breadcrumb": { args: Record<string, unknown>; answer: unknown };
  "plugin:sentry|envelope": { args: Record<string, unknown>; answer: unknown };
  "plugin:sentry|scope": { args: Record<string, unknown>; answer: unknown };
}

/** The event that carries the sources of files dropped on the window. */
export const SOURCE_DROP_EVENT = "vantrel-source-drop";
