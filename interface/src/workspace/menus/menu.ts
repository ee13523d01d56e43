// The records of the workspace's popover menus and where a menu goes on the screen.

/** One action of a popover menu. */
export interface MenuAction {
  label: string;
  run: () => void;
  disabled?: boolean;
  /** Shown in the destructive colour. */
  destructive?: boolean;
}

/** One menu to show; at most one is open, and a new request replaces the old one. */
export interface MenuRequest {
  /** Viewport pixels. */
  x: number;
  y: number;
  actions: MenuAction[];
  /** The row whose actions button opened it. */
  itemId?: string;
  /** The element that opened it; the menu then hangs to the left of `x`. */
  trigger?: HTMLElement;
}

/** Space kept between a menu and the window's edges. */
export const menuMargin = 6;

/** The menu's upper left corner: at the point (left of it with a trigger), kept inside the window. */
export function menuPlacement(
  point: { x: number; y: number; trigger?: unknown },
  menu: { width: number; height: number },
  viewport: { width: number; height: number },
): { left: number; top: number } {
  const x = point.trigger ? point.x - menu.width : point.x;
  return {
    left: Math.max(menuMargin, Math.min(x, viewport.width - menu.width - menuMargin)),
    top: Math.max(menuMargin, Math.min(point.y, viewport.height - menu.height - menuMargin)),
  };
}

/** Offset from a target's upper left when a right-click event carries no pointer position. */
export const keyboardMenuOffset = 12;

/** Where a right-click menu opens: at the pointer, or near the target's upper left. */
export function contextMenuPoint(
  event: { clientX: number; clientY: number },
  targetBox: { left: number; top: number },
): { x: number; y: number } {
  if (event.clientX !== 0 || event.clientY !== 0) return { x: event.clientX, y: event.clientY };
  return { x: targetBox.left + keyboardMenuOffset, y: targetBox.top + keyboardMenuOffset };
}
