// The workspace state kept reactive for the screen. The routines of this folder write into it
// like into the plain record of state.ts; the screen reads it through runes.
import { initialWorkspaceState, type WorkspaceState } from "./state";

export function createWorkspaceState(): WorkspaceState {
  const state = $state(initialWorkspaceState());
  return state;
}
