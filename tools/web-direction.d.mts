export const LEVELS: string[][];
export const ROOM_OF_PATH: Record<string, string>;
export const KNOWN_UPWARD: string[];
export const KNOWN_FILE_CIRCLES: string[][];
export const KNOWN_ROOM_PAIRS: string[];
export const WEB_DIR: string;

export interface Breaches {
  upward: string[];
  fileCircles: string[][];
  roomPairs: string[];
}

export function readImports(webDir: string): Map<string, string[]>;
export function roomOf(file: string): string;
export function folderOf(file: string): string;
export function circlesOf(graph: Map<string, string[]>): string[][];
export function mutualPairs(imports: Map<string, string[]>, groupOf: (file: string) => string): [string, string][];
export function findBreaches(imports: Map<string, string[]>): Breaches;
export function compareWithKnown(breaches: Breaches, known?: Breaches): { added: string[]; gone: string[] };
export function figures(
  webDir: string,
  imports: Map<string, string[]>,
  largest?: number,
): { folderPairs: string[]; largestFiles: { file: string; lines: number }[]; files: number };
