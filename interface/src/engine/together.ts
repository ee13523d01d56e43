/**
 * Work started at once whose answers are then taken one after another. Each promise comes back
 * as it is, its failure marked as handled: when an earlier answer fails first, a later failure
 * that nobody awaits any more does not surface as an unhandled rejection (which the page's
 * error reporting would send as an error of its own).
 */
export function together<T extends readonly Promise<unknown>[]>(work: [...T]): [...T] {
  for (const promise of work) promise.catch(() => {});
  return work;
}
