import { db } from './db';

// The folder mirror and Drive sync keep what they wrote and saw here rather
// than in local storage: the engine writes local storage to disk lazily, so a
// crash could keep a notebook and lose the record of it. Called inside a
// transaction that includes `db.bookkeeping`, these join it.

/** The value stored under `key`, or undefined. */
export async function readBookkeeping(key: string): Promise<unknown> {
  return (await db.bookkeeping.get(key))?.value;
}

export async function writeBookkeeping(key: string, value: unknown): Promise<void> {
  await db.bookkeeping.put({ key, value });
}

export async function forgetBookkeeping(key: string): Promise<void> {
  await db.bookkeeping.delete(key);
}
