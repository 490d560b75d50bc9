// Notebooks that are in the Drive folder but not on this computer, and
// bringing chosen ones back.

export interface DriveOnlyNotebook {
  fileId: string;
  nbId: string;
  title: string;
  stamp: number;
}

export function listDriveOnlyNotebooks(): Promise<DriveOnlyNotebook[]> {
  return Promise.reject(new Error('not built yet'));
}

export function bringBackFromDrive(
  _items: DriveOnlyNotebook[],
  _onProgress?: (done: number, total: number) => void,
): Promise<{ added: number; skipped: number }> {
  return Promise.reject(new Error('not built yet'));
}
