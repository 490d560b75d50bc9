import type { Extensions } from '@tiptap/core';
import { PageImage, type PageImageOptions } from '../document/extensions/pageImage';
import { storedPageExtensions } from '../document/pageExtensions';
import { PageImageView } from './extensions/pageImageView';

/** A picture in line as the page editor shows it: the stored node with its live view. */
const EditedPageImage = PageImage.extend({
  addNodeView() {
    return ({ node, view, getPos }) => new PageImageView(node, view, getPos, this.options);
  },
});

/** Every extension of a page's text, in the form the page editor runs it. */
export function pageExtensions(image: Partial<PageImageOptions> = {}): Extensions {
  return storedPageExtensions(image, EditedPageImage);
}
