// Mounts the "Add files" dialog alone on a test page after focusing an opener button; the
// dialog's callbacks are recorded in `window.__dialog.calls`, and `close` unmounts it.
import { mount, unmount } from "svelte";
import AddFilesDialog from "../add/AddFilesDialog.svelte";

export function mountAddFilesDialog(props: { busy: boolean; acceptWebDrop: boolean; message?: string }) {
  document.body.innerHTML = '<button id="opener">open</button>';
  document.getElementById("opener")!.focus();
  const log = { calls: [] as string[] };
  Object.assign(window, { __dialog: log });
  const component = mount(AddFilesDialog, {
    target: document.body,
    props: {
      showDrop: true,
      message: "",
      groups: [
        { label: "Video", samples: [{ id: "city-traffic", label: "City traffic · MP4" }] },
        { label: "Audio", samples: [{ id: "music", label: "Music clip · MP3" }] },
      ],
      pick: () => log.calls.push("pick"),
      drop: (files: File[]) => log.calls.push("drop " + files.map((f) => f.name).join(",")),
      sample: (id: string) => log.calls.push("sample " + id),
      close: () => {
        log.calls.push("close");
        void unmount(component);
      },
      ...props,
    },
  });
}
