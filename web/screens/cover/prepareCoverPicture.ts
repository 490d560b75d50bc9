import { dataUrlToBlob } from '../../editor/pictures/dataUrlToBlob';
import { downscaleImage } from '../../editor/pictures/downscaleImage';
import { COVER_PICTURE_MAX_BYTES, COVER_PICTURE_MAX_SIDE, COVER_PICTURE_TYPES, COVER_TEXTS } from './constants';

/**
 * A chosen file made into the stored cover picture: JPEG, PNG or WebP up to
 * 25 MiB, its longer side at most 640 px.
 */
export async function prepareCoverPicture(file: Blob): Promise<Blob> {
  if (!COVER_PICTURE_TYPES.includes(file.type)) throw new Error(COVER_TEXTS.wrongType);
  if (file.size > COVER_PICTURE_MAX_BYTES) throw new Error(COVER_TEXTS.tooLarge);
  const { src } = await downscaleImage(file, COVER_PICTURE_MAX_SIDE);
  return dataUrlToBlob(src);
}
