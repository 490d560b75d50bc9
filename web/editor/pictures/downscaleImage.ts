import { DATA_URL_MAX_LENGTH, IMAGE_UNREADABLE, JPEG_FALLBACK_QUALITY, JPEG_QUALITY, PAGE_PICTURE_MAX_SIDE } from './constants';

export interface ScaledImage {
  /** A PNG or JPEG data URL. */
  src: string;
  w: number;
  h: number;
}

function loadImage(url: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error(IMAGE_UNREADABLE));
    image.src = url;
  });
}

function encode(image: HTMLImageElement, w: number, h: number, type: 'image/png' | 'image/jpeg', quality?: number) {
  const canvas = document.createElement('canvas');
  canvas.width = w;
  canvas.height = h;
  const context = canvas.getContext('2d');
  if (!context) throw new Error(IMAGE_UNREADABLE);
  // JPEG has no transparency and the canvas would turn it black.
  if (type === 'image/jpeg') {
    context.fillStyle = '#ffffff';
    context.fillRect(0, 0, w, h);
  }
  context.drawImage(image, 0, 0, w, h);
  return canvas.toDataURL(type, quality);
}

/**
 * Any picture the engine can decode, re-encoded with its longer side at most
 * `max` pixels (never enlarged): PNG and GIF as PNG, the rest as JPEG, and
 * as JPEG of lower quality when the data URL would pass 600,000 characters.
 */
export async function downscaleImage(blob: Blob, max = PAGE_PICTURE_MAX_SIDE): Promise<ScaledImage> {
  const url = URL.createObjectURL(blob);
  try {
    const image = await loadImage(url);
    const factor = Math.min(1, max / Math.max(image.naturalWidth, image.naturalHeight));
    const w = Math.max(1, Math.round(image.naturalWidth * factor));
    const h = Math.max(1, Math.round(image.naturalHeight * factor));
    const lossless = blob.type === 'image/png' || blob.type === 'image/gif';
    let src = lossless ? encode(image, w, h, 'image/png') : encode(image, w, h, 'image/jpeg', JPEG_QUALITY);
    if (src.length > DATA_URL_MAX_LENGTH) src = encode(image, w, h, 'image/jpeg', JPEG_FALLBACK_QUALITY);
    return { src, w, h };
  } finally {
    URL.revokeObjectURL(url);
  }
}
