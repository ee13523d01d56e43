// The sample workflows: fifteen guided scenarios that load shipped or generated sample files
// with preset settings, layers and assistant prompts.

export type ScenarioMedia = "images" | "video" | "audio" | "mixed";

/** Image-sequence options of the batch: seconds per image, background, transparency, frame rate. */
export interface ScenarioSequence {
  seconds: number;
  background: string;
  transparent: boolean;
  fps: number;
}

export interface Scenario {
  id: string;
  title: string;
  media: ScenarioMedia;
  features: string[];
  /** What to try. */
  task: string;
  /** What to check. */
  expect: string;
  /** A request put into the assistant's prompt box. */
  assistPrompt?: string;
  /** Load only the first N sample photos. */
  imageCount?: number;
  sequence?: ScenarioSequence;
}

const SUNSET = "Replace the sky with a sunset.";

export const scenarios: readonly Scenario[] = [
  {
    id: "catalog",
    title: "Resize and watermark product photos",
    media: "images",
    features: ["Batch", "Resize"],
    task: "Resize to 800 px wide, compress to JPEG, then add a watermark to one image.",
    expect: "Compare detail and size; check that JPEG fills transparent areas and each file keeps its aspect ratio.",
  },
  {
    id: "ai-optimize",
    title: "Get 3 web images under 250 KB each without resizing",
    media: "images",
    features: ["Free AI", "Batch"],
    task: "Run the suggested request in Ask Vantrel, then compare and export the files.",
    expect:
      "Each successful file gets its own measured settings and stays under the target. The transparent badge keeps its transparency.",
    assistPrompt: "Optimize these images for under 250 KB each. Keep the original dimensions.",
  },
  {
    id: "ai-sunset",
    title: "Give one outdoor photo a sunset sky",
    media: "images",
    features: ["Premium AI", "Image editing"],
    task: "Run the suggested sunset request. Review the upload before confirming, then compare the edit with the original.",
    expect: "The edited output appears in the comparison window. You can zoom in and keep it as a new version.",
    assistPrompt: SUNSET,
    imageCount: 1,
  },
  {
    id: "ai-batch-sunset",
    title: "Give two outdoor photos a sunset sky",
    media: "images",
    features: ["Premium AI", "Batch"],
    task: "Run the suggested request and review the listed files and request count before confirming.",
    expect:
      "Switch between image previews and compare each against its source. Keeping the results selects the new versions for export.",
    assistPrompt: SUNSET,
    imageCount: 2,
  },
  {
    id: "square",
    title: "Crop three photos square for social media",
    media: "images",
    features: ["Batch", "Crop"],
    task: "Crop all images to 512 × 512. Adjust the crop or compare with Fit, then export a ZIP.",
    expect: "All outputs are square; Cover crops the edges while Fit keeps the entire image.",
  },
  {
    id: "images-gif",
    title: "Make a looping GIF from three photos",
    media: "images",
    features: ["Batch", "GIF"],
    task: "Play the combined preview, drag the file grips to change the sequence, then export one GIF. Each image is shown for 0.75 seconds.",
    expect:
      "One 320 × 320 GIF, 2.25 seconds long, looping forever. Fit preserves each image with a white background. The size and save review describe one combined file.",
    sequence: { seconds: 0.75, background: "#ffffff", transparent: false, fps: 24 },
  },
  {
    id: "batch-video",
    title: "Convert three video clips with shared settings",
    media: "video",
    features: ["Batch", "Video"],
    task: "Try one output format or resize setting across all three clips, edit one file individually, then export the selected batch.",
    expect:
      "Each clip retains its own trim and settings unless you apply a shared change. The export queue processes all selected clips and automatically saves them to your destination or one batch ZIP.",
  },
  {
    id: "gif",
    title: "Turn city traffic footage into a GIF",
    media: "video",
    features: ["Video", "GIF"],
    task: "Turn a short section into a looping GIF. Try 8 vs 15 fps and 64 vs 256 colors.",
    expect: "Preview movement and text; compare file size and palette artifacts. GIF has no sound.",
  },
  {
    id: "social",
    title: "Crop a video vertically and add a headline",
    media: "video",
    features: ["Video", "Crop", "Layers"],
    task: "Center-crop to 360 × 640, trim the start, and add a headline. Compare the original and output.",
    expect: "Portrait framing crops the sides; output plays with the chosen text and retained audio.",
  },
  {
    id: "audio",
    title: "Compress or convert three audio files",
    media: "audio",
    features: ["Batch", "Audio"],
    task: "Try MP3, mono, or a lower bitrate. M4A and Opus are also available where supported. Listen to each output.",
    expect:
      "Check channel count, audible differences and size. MP3 exports use the local encoder; compare them with M4A or Opus.",
  },
  {
    id: "strip-audio",
    title: "Remove the soundtrack from a video",
    media: "video",
    features: ["Video", "Audio"],
    task: "Export the video with its original audio removed. Play the output with sound enabled to confirm it is silent.",
    expect: "Video frames and duration remain; the exported file has no audio track.",
  },
  {
    id: "replace-audio",
    title: "Replace a video soundtrack with a melody",
    media: "video",
    features: ["Video", "Audio", "Layers"],
    task: "Original audio is removed and replaced by the included melody. Adjust the audio layer volume, then export.",
    expect:
      "The output contains the video plus the replacement track, without the original soundtrack. This layered export currently runs in browser/desktop.",
  },
  {
    id: "extract",
    title: "Save a video soundtrack as a separate file",
    media: "video",
    features: ["Video", "Audio"],
    task: "Export only its soundtrack as WAV, M4A or Opus, then trim it further.",
    expect: "The exported file contains audio only, with the selected duration and channels.",
  },
  {
    id: "captions",
    title: "Add timed captions to a short video",
    media: "video",
    features: ["Video", "Subtitles"],
    task: "Play across both cues, change subtitle styling, and export the video.",
    expect: "Burned-in captions change at their cue boundaries and remain present in the exported frames.",
  },
  {
    id: "mixed",
    title: "Export photos, video, and audio together",
    media: "mixed",
    features: ["Batch", "Mixed media"],
    task: "Uncheck a file without removing it, edit individual output settings, review names, then save the batch.",
    expect: "Each selected file retains its own settings. Unchecked files stay in the queue; saved names are unique.",
  },
];

/** Where the shipped camera footage and music come from, as the credits line and the MP3's name say. */
export const SAMPLE_SOURCE = "Vantrel sample";

export const CREDITS_LINE =
  "Camera footage and music: drawn and synthesised for Vantrel with ffmpeg, ImageMagick, SoX and LAME. " +
  "Photo samples are cropped from the footage. WAV samples are generated tones.";
