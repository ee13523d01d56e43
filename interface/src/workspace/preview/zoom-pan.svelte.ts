// Zoom and pan of the still images on the comparison's stage: the zoom buttons, the wheel,
// two-finger pinches, the web engine's trackpad gestures, pointer drags and the arrow keys.
// Images are drawn translated by the pan (fractions of their own size), then scaled by the zoom.
import {
  clamp,
  clampPan,
  keyPan,
  panBounds,
  wheelZoom,
  zoomAround,
  zoomOrigin,
  MAX_ZOOM,
  MIN_ZOOM,
  type ImageBox,
  type Point,
} from "./comparison-model";
import type { PreviewView } from "./messages";

interface Anchor {
  pane: HTMLElement;
  zoom: number;
  origin: Point;
}

type GestureLike = Event & { scale?: number; clientX?: number; clientY?: number };

/** What the zoom reads from the panel. */
export interface ZoomFacts {
  stage(): HTMLElement | undefined;
  view(): PreviewView;
  /** The item is an image and the image of the current view exists. */
  possible(): boolean;
}

export class ZoomPan {
  zoom = $state(1);
  pan = $state<Point>({ x: 0, y: 0 });
  drag = $state.raw<{ id: number; start: Point; pan: Point; size: { width: number; height: number } } | null>(null);
  pinch = $state<{ anchor: Anchor; distance: number } | null>(null);
  private gesture: { anchor: Anchor; point: Point } | null = null;

  constructor(private readonly facts: ZoomFacts) {}

  get zoomed(): boolean {
    return this.facts.possible() && this.zoom > 1;
  }

  /** The transform of a zoomable image. */
  get imageStyle(): string {
    return `transform: translate(${this.pan.x * 100}%, ${this.pan.y * 100}%) scale(${this.zoom})`;
  }

  /** A new item starts at Fit, with no drag or pinch under way. */
  reset(): void {
    this.zoom = 1;
    this.pan = { x: 0, y: 0 };
    this.drag = null;
    this.pinch = null;
  }

  private imageBoxes(): ImageBox[] {
    const stage = this.facts.stage();
    if (!stage) return [];
    const slider = this.facts.view() === "slider";
    return [...stage.querySelectorAll<HTMLImageElement>("img.zoomable")].map((image) => {
      const pane = slider ? stage : (image.closest("figure") ?? stage);
      return {
        clientWidth: image.clientWidth,
        clientHeight: image.clientHeight,
        naturalWidth: image.naturalWidth,
        naturalHeight: image.naturalHeight,
        paneWidth: pane.clientWidth,
        paneHeight: pane.clientHeight,
      };
    });
  }

  private boundsAt = (level: number) => panBounds(this.imageBoxes(), level);

  /** Keeps the pan inside the bounds after the stage, an image or the view changed. */
  reclamp = () => {
    this.pan = clampPan(this.pan, this.boundsAt(this.zoom));
  };

  setZoom = (level: number) => {
    this.zoom = clamp(level, MIN_ZOOM, MAX_ZOOM);
    if (this.zoom === 1) this.pan = { x: 0, y: 0 };
    else this.reclamp();
  };

  private displayedSize(pane: HTMLElement) {
    const image = pane.querySelector<HTMLImageElement>("img.zoomable");
    return {
      width: Math.max(1, image?.clientWidth ?? pane.clientWidth),
      height: Math.max(1, image?.clientHeight ?? pane.clientHeight),
    };
  }

  private paneAt(point: Point): HTMLElement {
    const stage = this.facts.stage();
    if (this.facts.view() === "side" && stage) {
      const figures = stage.querySelectorAll<HTMLElement>("figure");
      const box = stage.getBoundingClientRect();
      const pick = figures[point.x < box.left + box.width / 2 ? 0 : 1];
      if (pick) return pick;
    }
    return stage!;
  }

  private offsetIn(pane: HTMLElement, point: Point): Point {
    const box = pane.getBoundingClientRect();
    const image = this.displayedSize(pane);
    return {
      x: (point.x - (box.left + box.width / 2)) / image.width,
      y: (point.y - (box.top + box.height / 2)) / image.height,
    };
  }

  private anchorAt(point: Point): Anchor {
    const pane = this.paneAt(point);
    return { pane, zoom: this.zoom, origin: zoomOrigin(this.offsetIn(pane, point), this.pan, this.zoom) };
  }

  private zoomTo(level: number, anchor: Anchor, point: Point) {
    const next = zoomAround(level, this.offsetIn(anchor.pane, point), anchor.origin, this.boundsAt);
    this.zoom = next.zoom;
    this.pan = this.zoom === 1 ? { x: 0, y: 0 } : next.pan;
  }

  private onWheel = (event: WheelEvent) => {
    const stage = this.facts.stage();
    if (!this.facts.possible() || event.deltaY === 0 || this.pinch || this.gesture || !stage) return;
    const level = wheelZoom(this.zoom, event.deltaY, event.deltaMode, stage.clientHeight);
    if (level === this.zoom && !event.ctrlKey) return;
    event.preventDefault();
    const point = { x: event.clientX, y: event.clientY };
    this.zoomTo(level, this.anchorAt(point), point);
  };

  private touchesInStage = (event: TouchEvent) =>
    [...event.touches].filter((touch) => this.facts.stage()?.contains(touch.target as Node));

  private touchMidpoint(touches: Touch[]) {
    const [a, b] = touches as [Touch, Touch];
    return {
      point: { x: (a.clientX + b.clientX) / 2, y: (a.clientY + b.clientY) / 2 },
      distance: Math.hypot(a.clientX - b.clientX, a.clientY - b.clientY),
    };
  }

  private onTouchStart = (event: TouchEvent) => {
    const inside = this.touchesInStage(event);
    const possible = this.facts.possible();
    if (inside.length === 2 && possible) {
      event.preventDefault();
      this.drag = null;
      const { point, distance } = this.touchMidpoint(inside);
      this.pinch = { anchor: this.anchorAt(point), distance: Math.max(1, distance) };
    } else if (possible && (event.target as HTMLElement).closest?.(".divider-input")) {
      event.preventDefault();
    }
  };

  private onTouchMove = (event: TouchEvent) => {
    const pinch = this.pinch;
    if (!pinch) return;
    const inside = this.touchesInStage(event);
    if (inside.length < 2) return;
    event.preventDefault();
    const { point, distance } = this.touchMidpoint(inside);
    this.zoomTo((pinch.anchor.zoom * distance) / pinch.distance, pinch.anchor, point);
  };

  private onTouchEnd = (event: TouchEvent) => {
    if (this.pinch && this.touchesInStage(event).length === 0) this.pinch = null;
  };

  private gesturePoint(event: GestureLike): Point {
    const box = this.facts.stage()!.getBoundingClientRect();
    const x = event.clientX ?? NaN;
    const y = event.clientY ?? NaN;
    return {
      x: x >= box.left && x <= box.right ? x : box.left + box.width / 2,
      y: y >= box.top && y <= box.bottom ? y : box.top + box.height / 2,
    };
  }

  private onGestureStart = (event: GestureLike) => {
    if (!this.facts.possible() || this.pinch) return;
    event.preventDefault();
    const point = this.gesturePoint(event);
    this.gesture = { anchor: this.anchorAt(point), point };
  };

  private onGestureChange = (event: GestureLike) => {
    const gesture = this.gesture;
    if (!gesture || this.pinch) return;
    event.preventDefault();
    const scale = event.scale ?? NaN;
    if (Number.isFinite(scale) && scale > 0) this.zoomTo(gesture.anchor.zoom * scale, gesture.anchor, gesture.point);
  };

  private onGestureEnd = (event: Event) => {
    if (!this.gesture) return;
    event.preventDefault();
    this.gesture = null;
  };

  /**
   * Listens on the stage for the wheel, touches and gestures, and re-clamps the pan when it
   * resizes; answers the function that stops. Svelte attaches wheel and touch listeners as
   * passive, and these must be able to cancel scrolling.
   */
  listen(element: HTMLElement): () => void {
    const active = { passive: false } as const;
    const pairs: Array<[string, (event: never) => void]> = [
      ["wheel", this.onWheel],
      ["touchstart", this.onTouchStart],
      ["touchmove", this.onTouchMove],
      ["touchend", this.onTouchEnd],
      ["touchcancel", this.onTouchEnd],
      ["gesturestart", this.onGestureStart],
      ["gesturechange", this.onGestureChange],
      ["gestureend", this.onGestureEnd],
    ];
    for (const [name, handler] of pairs) element.addEventListener(name, handler as EventListener, active);
    const resize = new ResizeObserver(() => this.reclamp());
    resize.observe(element);
    return () => {
      for (const [name, handler] of pairs) element.removeEventListener(name, handler as EventListener);
      resize.disconnect();
    };
  }

  onPointerDown = (event: PointerEvent) => {
    const stage = this.facts.stage();
    if (event.button !== 0 || !this.zoomed || this.pinch || !stage) return;
    if ((event.target as HTMLElement).closest(".divider-input")) return;
    const bounds = this.boundsAt(this.zoom);
    if (bounds.x <= 0 && bounds.y <= 0) return;
    stage.setPointerCapture(event.pointerId);
    const pane = this.paneAt({ x: event.clientX, y: event.clientY });
    this.drag = {
      id: event.pointerId,
      start: { x: event.clientX, y: event.clientY },
      pan: { ...this.pan },
      size: this.displayedSize(pane),
    };
    event.preventDefault();
  };

  onPointerMove = (event: PointerEvent) => {
    const drag = this.drag;
    if (!drag || event.pointerId !== drag.id) return;
    const moved = {
      x: drag.pan.x + (event.clientX - drag.start.x) / drag.size.width,
      y: drag.pan.y + (event.clientY - drag.start.y) / drag.size.height,
    };
    this.pan = clampPan(moved, this.boundsAt(this.zoom));
  };

  endDrag = (event: PointerEvent) => {
    if (this.drag && event.pointerId === this.drag.id) this.drag = null;
  };

  onKey = (event: KeyboardEvent) => {
    const stage = this.facts.stage();
    if (!stage || event.target !== stage || !this.zoomed) return;
    const moved = keyPan(event.key, this.pan, this.displayedSize(this.paneAt(centreOf(stage))));
    if (!moved) return;
    event.preventDefault();
    this.pan = clampPan(moved, this.boundsAt(this.zoom));
  };
}

function centreOf(element: HTMLElement): Point {
  const box = element.getBoundingClientRect();
  return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
}
