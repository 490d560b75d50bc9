#!/usr/bin/env node
// `make bench`: runs every benchmark in turn and prints its figures. Figures
// are for reading, never asserted.
const benches = ['./startup.mjs', './store.mjs', './hostBridge.mjs', './typing.mjs', './pagination.mjs', './shelf.mjs', './notebook.mjs', './notebookHost.mjs', './ink.mjs', './toolbar.mjs', './print.mjs', './help.mjs', './undoBursts.mjs'];

for (const bench of benches) {
  const { default: run } = await import(bench);
  await run();
}
