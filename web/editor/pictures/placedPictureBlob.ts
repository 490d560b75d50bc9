import { backupKeepsImageType } from '../../data/dataUrl';
import { IMAGE_UNREADABLE } from './constants';
import { dataUrlToBlob } from './dataUrlToBlob';

async function reencodeAsPng(blob: Blob): Promise<Blob> {
  let bitmap: ImageBitmap;
  try {
    bitmap = await createImageBitmap(blob);
  } catch {
    throw new Error(IMAGE_UNREADABLE);
  }
  const canvas = document.createElement('canvas');
  canvas.width = bitmap.width;
  canvas.height = bitmap.height;
  canvas.getContext('2d')?.drawImage(bitmap, 0, 0);
  bitmap.close();
  const png = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/png'));
  if (!png) throw new Error(IMAGE_UNREADABLE);
  return png;
}

/**
 * The picture of an in-line source as a placed picture keeps it: in a
 * format that backups, folder copies and Drive copies bring back. A GIF
 * (its first frame) becomes a PNG; "image/jpg" is a JPEG by its proper name.
 * Throws "Not a data URL" or "Could not read image".
 */
export async function placedPictureBlob(src: string): Promise<Blob> {
  const blob = dataUrlToBlob(src);
  if (backupKeepsImageType(blob.type)) return blob;
  if (blob.type === 'image/jpg') return new Blob([blob], { type: 'image/jpeg' });
  return reencodeAsPng(blob);
}
