import { existsSync } from 'node:fs';
import { resolve } from 'node:path';
import type { TestProject } from 'vitest/node';
import { serveDirectory } from './staticServer';

declare module 'vitest' {
  export interface ProvidedContext {
    appUrl: string;
  }
}

/** One server for the whole run, serving the test build of the web app. */
export default async function setup(project: TestProject) {
  const dist = resolve(process.env.FOLIO_WEB_DIST ?? 'build/test/web-dist');
  if (!existsSync(resolve(dist, 'index.html'))) {
    throw new Error(`no web build at ${dist}; run "make build-test" first`);
  }
  const served = await serveDirectory(dist);
  project.provide('appUrl', served.url);
  return () => served.close();
}
