// Test builds only: the stored drawing of a page as the engine decodes it.

/** What a stored drawing holds. */
export interface StoredInk {
  type: string;
  width: number;
  height: number;
  /** Pixels not fully transparent. */
  drawn: number;
  /** Alpha at the given canvas points. */
  alphas: number[];
  /**
   * Summed coverage (alpha / 255) down canvas column `column`: the width of
   * a horizontal line crossing it.
   */
  coverage: number;
}

export async function measureInk(blob: Blob | null, points: [number, number][], column: number): Promise<StoredInk | null> {
  if (!blob) return null;
  const bitmap = await createImageBitmap(blob);
  const canvas = document.createElement('canvas');
  canvas.width = bitmap.width;
  canvas.height = bitmap.height;
  const ctx = canvas.getContext('2d', { willReadFrequently: true })!;
  ctx.drawImage(bitmap, 0, 0);
  const { data, width, height } = ctx.getImageData(0, 0, bitmap.width, bitmap.height);
  let drawn = 0;
  for (let i = 3; i < data.length; i += 4) if (data[i] > 0) drawn++;
  let coverage = 0;
  for (let y = 0; y < height; y++) coverage += data[(y * width + column) * 4 + 3] / 255;
  return {
    type: blob.type,
    width,
    height,
    drawn,
    alphas: points.map(([x, y]) => data[(y * width + x) * 4 + 3]),
    coverage,
  };
}
