import type { Extensions } from '@tiptap/core';
import StarterKit from '@tiptap/starter-kit';
import { Link } from '@tiptap/extension-link';
import { Color, FontFamily, FontSize, TextStyle } from '@tiptap/extension-text-style';
import { Table, TableCell, TableHeader, TableRow } from '@tiptap/extension-table';
import { TextAlign } from '@tiptap/extension-text-align';
import { Placeholder } from '@tiptap/extensions';
import { PLACEHOLDER_TEXT } from './constants';
import { Continuation } from './extensions/continuation';
import { Highlight } from './extensions/highlight';
import { PageImage, type PageImageOptions } from './extensions/pageImage';

/**
 * The link mark of a page: typing after a link is plain text, and a click
 * only places the caret (the page editor opens links on Ctrl/Meta-click).
 */
const PageLink = Link.extend({ inclusive: false }).configure({
  openOnClick: false,
  autolink: true,
  linkOnPaste: true,
});

/**
 * Every extension of a page's text. The schema they make decides the stored
 * page HTML; the page editor runs them with its own `pictures` node, the
 * stored one given its view.
 */
export function storedPageExtensions(image: Partial<PageImageOptions> = {}, pictures: typeof PageImage = PageImage): Extensions {
  return [
    StarterKit.configure({ heading: { levels: [1, 2, 3] }, link: false }),
    PageLink,
    Highlight,
    TextStyle,
    FontFamily,
    FontSize,
    Color,
    Table.configure({ resizable: true }),
    TableRow,
    TableHeader,
    TableCell,
    TextAlign.configure({ types: ['heading', 'paragraph'] }),
    Placeholder.configure({ placeholder: PLACEHOLDER_TEXT }),
    Continuation,
    pictures.configure(image),
  ];
}
