// Test builds only: a store of its own for the flush harness, apart from the
// app's database.

const DB_NAME = 'shell-harness';
const STORE = 'texts';

function openDb(): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const open = indexedDB.open(DB_NAME, 1);
    open.onupgradeneeded = () => open.result.createObjectStore(STORE);
    open.onsuccess = () => resolve(open.result);
    open.onerror = () => reject(open.error);
  });
}

/**
 * Writes `text` after a delay, so that a window that closed without waiting
 * for the save would lose it.
 */
export async function writeHarnessText(text: string): Promise<void> {
  await new Promise((resolve) => setTimeout(resolve, 400));
  const db = await openDb();
  await new Promise<void>((resolve, reject) => {
    const tx = db.transaction(STORE, 'readwrite');
    tx.objectStore(STORE).put(text, 'text');
    tx.oncomplete = () => resolve();
    tx.onerror = () => reject(tx.error);
  });
  db.close();
}
