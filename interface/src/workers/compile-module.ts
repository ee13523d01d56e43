// A codec module fetched from the application's own files and compiled; a fetch that fails or
// does not answer with success fails with the codec's own sentence.
export async function compileModule(
  url: string,
  fetchFile: typeof fetch,
  couldNotLoad: string,
): Promise<WebAssembly.Module> {
  let response: Response;
  try {
    response = await fetchFile(url);
  } catch {
    throw new Error(couldNotLoad);
  }
  if (!response.ok) throw new Error(couldNotLoad);
  return WebAssembly.compile(await response.arrayBuffer());
}
