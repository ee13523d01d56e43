// Makes the page behave like an application window: no zoom by gesture, wheel or keys, and in
// the shell no web view context menu.

export interface WindowBehaviourTarget {
  addEventListener(type: string, listener: (event: any) => void, options?: AddEventListenerOptions): void;
}

export interface WindowBehaviourOptions {
  target: WindowBehaviourTarget;
  root: { classList: { add(name: string): void } };
  inShell: boolean;
  coarsePointer: boolean;
}

const zoomKeys = new Set(["+", "=", "-", "0"]);
const cancel = (event: Event) => event.preventDefault();

export function installWindowBehaviour({ target, root, inShell, coarsePointer }: WindowBehaviourOptions): void {
  if (inShell || coarsePointer) {
    root.classList.add("vantrel-window");
    const active = { passive: false };
    target.addEventListener("gesturestart", cancel, active);
    target.addEventListener("gesturechange", cancel, active);
    target.addEventListener(
      "wheel",
      (event: WheelEvent) => {
        if (event.ctrlKey) event.preventDefault();
      },
      active,
    );
    target.addEventListener(
      "touchmove",
      (event: TouchEvent) => {
        if (event.touches.length > 1) event.preventDefault();
      },
      active,
    );
    target.addEventListener("keydown", (event: KeyboardEvent) => {
      if ((event.metaKey || event.ctrlKey) && zoomKeys.has(event.key)) event.preventDefault();
    });
  }
  if (inShell) {
    target.addEventListener("contextmenu", cancel, { capture: true });
  }
}
