// A dialog shown as a modal for as long as the component that holds it is on the page.

/** Shows `dialog` as a modal; the answer closes it and gives the focus back to `returnTo` when that is still on the page. */
export function openModal(dialog: HTMLDialogElement, returnTo: HTMLElement | null | undefined): () => void {
  dialog.showModal();
  return () => {
    if (dialog.open) dialog.close();
    if (returnTo?.isConnected) returnTo.focus({ preventScroll: true });
  };
}
