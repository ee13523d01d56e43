// The address a hidden player loads a clip from: an object URL made while the clip is there and
// revoked when the clip changes or the component that asked for it goes.
export function clipAddress(
  clip: () => Blob | undefined,
  otherwise: () => string = () => "",
): { readonly url: string } {
  let url = $state("");
  $effect(() => {
    const blob = clip();
    if (!blob) {
      url = otherwise();
      return;
    }
    const made = URL.createObjectURL(blob);
    url = made;
    return () => URL.revokeObjectURL(made);
  });
  return {
    get url() {
      return url;
    },
  };
}
