// "Add sample images": a transparent PNG graphic and a JPEG gradient with colour bars, drawn on
// the spot.
import { createCanvas, encodeCanvas, releaseCanvas } from "../../engine/still";

async function drawn(
  width: number,
  height: number,
  name: string,
  format: "png" | "jpg",
  draw: (c: CanvasRenderingContext2D) => void,
) {
  const canvas = createCanvas(width, height);
  try {
    draw(canvas.getContext("2d")!);
    const blob = await encodeCanvas(canvas, format);
    return new File([blob], name, { type: format === "png" ? "image/png" : "image/jpeg" });
  } finally {
    releaseCanvas(canvas);
  }
}

export function syntheticSamples(): Promise<File[]> {
  return Promise.all([
    drawn(640, 400, "Synthetic transparent graphic.png", "png", (c) => {
      c.fillStyle = "#28785b";
      c.fillRect(50, 40, 360, 260);
      c.fillStyle = "#f3b84c";
      c.beginPath();
      c.arc(420, 220, 110, 0, 2 * Math.PI);
      c.fill();
      c.fillStyle = "#ffffff";
      c.font = "bold 32px sans-serif";
      c.fillText("Synthetic PNG", 75, 100);
    }),
    drawn(720, 480, "Synthetic color gradient.jpg", "jpg", (c) => {
      const gradient = c.createLinearGradient(0, 0, 720, 480);
      gradient.addColorStop(0, "#154b5c");
      gradient.addColorStop(0.5, "#5bb48a");
      gradient.addColorStop(1, "#e7ad5a");
      c.fillStyle = gradient;
      c.fillRect(0, 0, 720, 480);
      c.fillStyle = "#ffffff";
      c.font = "bold 38px sans-serif";
      c.fillText("Synthetic JPEG", 60, 110);
      for (let bar = 0; bar < 12; bar++) {
        c.fillStyle = `hsl(${30 * bar} 65% 65%)`;
        c.fillRect(60 + 50 * bar, 240, 40, 120);
      }
    }),
  ]);
}
