// Reordering the queue by dragging a row's grip: the order changes live while the pointer
// moves past the middle of a neighbour, and the window scrolls near its top and bottom edges.

/** A queue row's box at rest (without the translation of a running move animation). */
export interface RowBox {
  id: string;
  top: number;
  bottom: number;
}

/** Distance from the viewport's top or bottom edge that scrolls the window. */
export const edgeScrollZone = 60;
/** Pixels scrolled per pointer move inside the zone. */
export const edgeScrollStep = 18;

/**
 * The id of the row whose place the dragged item takes at pointer height `y`, or null. Rows are
 * in queue order; the first row (other than the dragged one) that holds `y` decides.
 */
export function dragTargetId(rows: readonly RowBox[], draggedId: string, y: number): string | null {
  const from = rows.findIndex((row) => row.id === draggedId);
  for (const [index, row] of rows.entries()) {
    if (row.id === draggedId || y < row.top || y > row.bottom) continue;
    const middle = (row.top + row.bottom) / 2;
    if ((from < index && y >= middle) || (from > index && y <= middle)) return row.id;
    return null;
  }
  return null;
}

/** Vertical scroll for a pointer at `y`: down near the bottom edge, up near the top. */
export function edgeScrollDelta(y: number, viewportHeight: number): number {
  if (y > viewportHeight - edgeScrollZone) return edgeScrollStep;
  if (y < edgeScrollZone) return -edgeScrollStep;
  return 0;
}

/** The part of the page the drag reads and changes. */
export interface QueueDragSeams {
  /** The queue's rows in order, each with its item id. */
  rows(): HTMLElement[];
  /** Moves the dragged item to the target's index (`moveQueueItem`). */
  move(draggedId: string, targetId: string): void;
  /** Marks the dragged row, or clears the mark. */
  setDragged(id: string | null): void;
}

/** The row's box with the vertical translation of its current transform taken out. */
function restingBox(row: HTMLElement): RowBox {
  const box = row.getBoundingClientRect();
  let shift = 0;
  for (const element of [row, row.parentElement]) {
    const transform = element ? getComputedStyle(element).transform : "none";
    if (transform && transform !== "none") shift += new DOMMatrixReadOnly(transform).m42;
  }
  return { id: row.dataset.itemId ?? "", top: box.top - shift, bottom: box.bottom - shift };
}

function makePreview(row: HTMLElement, box: DOMRect): HTMLElement {
  const preview = document.createElement("div");
  preview.className = "vantrel queue-drag-preview";
  preview.setAttribute("aria-hidden", "true");
  preview.inert = true;
  preview.style.width = `${box.width}px`;
  const copy = row.cloneNode(true) as HTMLElement;
  copy.classList.replace("queue-row", "queue-drag-row");
  copy.removeAttribute("data-item-id");
  copy.removeAttribute("id");
  for (const element of copy.querySelectorAll("[id]")) element.removeAttribute("id");
  preview.append(copy);
  document.body.append(preview);
  return preview;
}

/** One drag of a row; `end` finishes it (pointer up or cancel, window blur, unmount). */
export interface QueueDrag {
  end(): void;
}

/** Starts dragging `row` (the item `itemId`) from a primary-button press on its grip. */
export function startQueueDrag(
  event: PointerEvent,
  row: HTMLElement,
  itemId: string,
  seams: QueueDragSeams,
): QueueDrag {
  const box = row.getBoundingClientRect();
  const offset = { x: event.clientX - box.left, y: event.clientY - box.top };
  const preview = makePreview(row, box);
  const placePreview = (x: number, y: number) => (preview.style.transform = `translate(${x}px, ${y}px)`);
  placePreview(box.left, box.top);
  seams.setDragged(itemId);
  const pointerId = event.pointerId;
  const root = document.documentElement;
  try {
    root.setPointerCapture(pointerId);
  } catch {
    // A pointer that is already gone: the drag ends with the next up or cancel.
  }
  event.preventDefault();

  const onMove = (move: PointerEvent) => {
    if (move.pointerId !== pointerId) return;
    placePreview(move.clientX - offset.x, move.clientY - offset.y);
    const rows = seams.rows().map(restingBox);
    const target = dragTargetId(rows, itemId, move.clientY);
    if (target) seams.move(itemId, target);
    const scroll = edgeScrollDelta(move.clientY, window.innerHeight);
    if (scroll) window.scrollBy(0, scroll);
  };
  const onUp = (up: PointerEvent) => {
    if (up.pointerId === pointerId) end();
  };
  let ended = false;
  function end() {
    if (ended) return;
    ended = true;
    preview.remove();
    if (root.hasPointerCapture?.(pointerId)) root.releasePointerCapture(pointerId);
    seams.setDragged(null);
    window.removeEventListener("pointermove", onMove);
    window.removeEventListener("pointerup", onUp);
    window.removeEventListener("pointercancel", onUp);
    window.removeEventListener("blur", end);
  }
  window.addEventListener("pointermove", onMove);
  window.addEventListener("pointerup", onUp);
  window.addEventListener("pointercancel", onUp);
  window.addEventListener("blur", end);
  return { end };
}
