#!/usr/bin/env node
// `make bench`: runs every benchmark in turn and prints its figures. Figures
// are for reading, never asserted. A benchmark that fails is named with its
// error and the rest still run; the run then ends in failure.
const benches = ['./startup.mjs', './store.mjs', './hostBridge.mjs', './typing.mjs', './pagination.mjs', './shelf.mjs', './notebook.mjs', './notebookHost.mjs', './ink.mjs', './toolbar.mjs', './print.mjs', './help.mjs', './undoBursts.mjs'];

const failed = [];
for (const bench of benches) {
  try {
    const { default: run } = await import(bench);
    await run();
  } catch (error) {
    failed.push(bench);
    console.log(`${bench.replace(/^\.\/|\.mjs$/g, '')}: failed: ${error instanceof Error ? error.message : String(error)}`);
  }
}
if (failed.length > 0) {
  console.log(`bench: ${failed.length} of ${benches.length} failed: ${failed.join(' ')}`);
  process.exitCode = 1;
}
