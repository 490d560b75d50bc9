// Object edits of one page run one after another, each reading what the one
// before it wrote. An edit of several pages waits for all of their chains.

// Last queued object edit of each page, settled or not; an entry leaves when
// its edit settles with nothing queued behind it.
const chains = new Map<string, Promise<void>>();

/**
 * Runs `step` once every earlier object edit of each page in `pageIds` has
 * settled, failed or not; later edits of those pages wait for it. The result
 * rejects when `step` fails, without stopping the edits queued after it.
 */
export function chainObjectEdits<T>(pageIds: readonly string[], step: () => Promise<T>): Promise<T> {
  const previous = pageIds.map((id) => chains.get(id) ?? Promise.resolve());
  const run = Promise.all(previous).then(step);
  const settled = run.then(
    () => undefined,
    () => undefined,
  );
  for (const id of pageIds) chains.set(id, settled);
  void settled.then(() => {
    for (const id of pageIds) if (chains.get(id) === settled) chains.delete(id);
  });
  return run;
}
