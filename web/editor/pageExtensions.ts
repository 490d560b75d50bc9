import type { Extensions } from '@tiptap/core';
import StarterKit from '@tiptap/starter-kit';
import { Link } from '@tiptap/extension-link';
import { Color, FontFamily, FontSize, TextStyle } from '@tiptap/extension-text-style';
import { Table, TableCell, TableHeader, TableRow } from '@tiptap/extension-table';
import { TextAlign } from '@tiptap/extension-text-align';
import { Placeholder } from '@tiptap/extensions';
import { PLACEHOLDER_TEXT } from '../document/constants';
import { Continuation } from '../document/extensions/continuation';
import { Highlight } from '../document/extensions/highlight';
import { PageImage, type PageImageOptions } from '../document/extensions/pageImage';

/// The link mark of a page: typing after a link is plain text, and a click
/// only places the caret (the page editor opens links on Ctrl/Meta-click).
const PageLink = Link.extend({ inclusive: false }).configure({
  openOnClick: false,
  autolink: true,
  linkOnPaste: true,
});

/// Every extension of a page's text, in the form the page editor runs it.
/// The schema they make decides the stored page HTML.
export function pageExtensions(image: Partial<PageImageOptions> = {}): Extensions {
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
    PageImage.configure(image),
  ];
}
