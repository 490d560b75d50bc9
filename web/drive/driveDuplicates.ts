// Notebooks with the same content, on this computer and in the Drive folder,
// and moving chosen Drive copies to the Drive trash.

export interface DriveDuplicateCopy {
  fileId: string;
  nbId: string;
  title: string;
  stamp: number;
  onThisComputer: boolean;
}

export interface DriveDuplicateGroup {
  copies: DriveDuplicateCopy[];
}

export interface LocalDuplicateCopy {
  id: string;
  title: string;
  pages: number;
  createdAt: number;
  updatedAt: number;
}

export interface LocalDuplicateGroup {
  copies: LocalDuplicateCopy[];
}

export function findDriveDuplicates(_onProgress?: (done: number, total: number) => void): Promise<DriveDuplicateGroup[]> {
  return Promise.reject(new Error('not built yet'));
}

export function trashDriveFiles(_fileIds: string[]): Promise<number> {
  return Promise.reject(new Error('not built yet'));
}

export function findLocalDuplicates(): Promise<LocalDuplicateGroup[]> {
  return Promise.reject(new Error('not built yet'));
}
