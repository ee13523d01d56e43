// The entries of each workspace menu, built from what the workspace knows now. Pure: the
// actions call the handlers passed in.

import type { MediaItem } from "../../model/media-item";
import type { MenuAction } from "./menu";
import { MENU_TEXTS as T } from "./menu-texts";

/** What the menus' entries do; each is the workspace's own action. */
export interface MenuHandlers {
  editItem(item: MediaItem): void;
  downloadOriginal(item: MediaItem): void;
  exportItem(item: MediaItem): void;
  /** Toggles the item's selection and turns the batch view on. */
  toggleItem(item: MediaItem): void;
  deleteItem(item: MediaItem): void;
  revealOriginal(item: MediaItem): void;
  exportSelection(): void;
  saveCompleted(): void;
  addFiles(): void;
  manageSelection(): void;
}

/** The workspace's state as the menus see it. */
export interface MenuFacts {
  busy: boolean;
  exporting: boolean;
  batchMode: boolean;
  isSelected(item: MediaItem): boolean;
  queueLength: number;
  /** The batch leaves as one joined or combined file. */
  singleOutput: boolean;
  /** The Export button would run now (targets, join limit and frame checks included). */
  exportAllowed: boolean;
  /** A finished result to save: the single output's, or any target's. */
  hasCompleted: boolean;
}

function toggleAction(item: MediaItem, facts: MenuFacts, handlers: MenuHandlers): MenuAction {
  return {
    label: facts.isSelected(item) ? T.disableFile : T.enableFile,
    run: () => handlers.toggleItem(item),
    disabled: facts.busy,
  };
}

/** The menu of a row's actions button. */
export function rowMenuActions(item: MediaItem, facts: MenuFacts, handlers: MenuHandlers): MenuAction[] {
  return [
    { label: T.editFile, run: () => handlers.editItem(item) },
    { label: T.downloadOriginal, run: () => handlers.downloadOriginal(item), disabled: !item.file },
    { label: T.convertAndExport, run: () => handlers.exportItem(item) },
    toggleAction(item, facts, handlers),
    { label: T.deleteFromQueue, run: () => handlers.deleteItem(item), destructive: true },
  ];
}

/**
 * The right-click menu of a row, or of the media area while the item is edited (`mediaPanel`:
 * without "Edit individually" and "Remove from queue").
 */
export function itemMenuActions(
  item: MediaItem,
  facts: MenuFacts,
  handlers: MenuHandlers,
  mediaPanel = false,
): MenuAction[] {
  const actions: MenuAction[] = [];
  if (!mediaPanel)
    actions.push({ label: T.editIndividually, run: () => handlers.editItem(item), disabled: facts.busy });
  actions.push(
    { label: T.exportThisFile, run: () => handlers.exportItem(item), disabled: facts.busy },
    { label: T.revealOriginal, run: () => handlers.revealOriginal(item), disabled: !item.sourceToken },
  );
  if (facts.batchMode) actions.push(toggleAction(item, facts, handlers));
  if (!mediaPanel)
    actions.push({
      label: T.removeFromQueue,
      run: () => handlers.deleteItem(item),
      destructive: true,
      disabled: facts.busy,
    });
  return actions;
}

/** The right-click menu of the Export Settings panel. */
export function settingsMenuActions(facts: MenuFacts, handlers: MenuHandlers): MenuAction[] {
  return [
    {
      label: facts.singleOutput ? T.exportCombined : T.exportSelection,
      run: handlers.exportSelection,
      disabled: facts.busy || !facts.exportAllowed,
    },
    { label: T.saveCompleted, run: handlers.saveCompleted, disabled: facts.exporting || !facts.hasCompleted },
  ];
}

/** The right-click menu of the rest of the main area. */
export function backgroundMenuActions(facts: MenuFacts, handlers: MenuHandlers): MenuAction[] {
  return [
    { label: T.addFiles, run: handlers.addFiles, disabled: facts.busy },
    { label: T.manageSelection, run: handlers.manageSelection, disabled: facts.busy || facts.queueLength === 0 },
  ];
}
