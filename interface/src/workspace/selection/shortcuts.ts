// The workspace's keyboard shortcuts on the window: Cmd/Ctrl+Z undoes the latest deletion,
// Cmd/Ctrl+O opens the "Your files" dialog. A text field keeps its own undo.

export interface ShortcutKey {
  key: string;
  defaultPrevented: boolean;
  isComposing: boolean;
  metaKey: boolean;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

export interface ShortcutContext {
  pendingDeletion: boolean;
  filesDialogOpen: boolean;
  addDialogOpen: boolean;
  /** The image-duration or the file-name dialog is open. */
  settingDialogOpen: boolean;
  busy: boolean;
  /** The focus is in a content-editable element, or inside an input, text area, select or dialog. */
  focusEditable: boolean;
}

/**
 * What a key press does: "undo", "open-files", "prevent" (the default is kept from happening
 * and nothing else), or null (the key is left alone).
 */
export function shortcutFor(key: ShortcutKey, context: ShortcutContext): "undo" | "open-files" | "prevent" | null {
  if (key.defaultPrevented || key.isComposing || !(key.metaKey || key.ctrlKey) || key.altKey || key.shiftKey)
    return null;
  const letter = key.key.toLowerCase();
  if (letter === "z") {
    const allowed =
      context.pendingDeletion &&
      !context.filesDialogOpen &&
      !context.addDialogOpen &&
      !context.busy &&
      !context.focusEditable;
    return allowed ? "undo" : null;
  }
  if (letter === "o") {
    if (context.addDialogOpen || context.settingDialogOpen) return null;
    return context.busy ? "prevent" : "open-files";
  }
  return null;
}

/** Whether the focus is somewhere that keeps its own keys (and its own undo). */
export function isEditablePlace(element: Element | null): boolean {
  if (!element) return false;
  if ((element as HTMLElement).isContentEditable) return true;
  return element.closest("input, textarea, select, dialog") !== null;
}
