import type { Node as PMNode } from '@tiptap/pm/model';
import { EditorState } from '@tiptap/pm/state';
import { EditorView } from '@tiptap/pm/view';
import { metaVisibility } from '../../data/pages';
import type { Page } from '../../data/types';
import { TITLE_PLACEHOLDER } from '../constants';
import { lineUnit, pageStyle, type PageSettings } from '../geometry';
import { fitTitleField } from '../PageDetails';

/** The page details and paper a page's text column depends on. */
export type PageLayout = Pick<Page, 'pageNumber' | 'date' | 'title' | 'tags' | 'showDate' | 'showTitle' | 'showTags'>;
export type PaperLayout = PageSettings & { theme?: string };

// Out of view but laid out: caret positions measure as on a page shown.
const HOST_STYLE = 'position:fixed;top:0;left:-99999px;visibility:hidden;pointer-events:none;contain:layout;';

/**
 * Lays `doc` out on a page of the notebook's paper that is not on screen,
 * with the same column as a page editor of that page, and runs `fn` on its
 * view, which nobody can reach. The page is gone again when `fn` returns.
 */
export function withOffScreenPage<T>(paper: PaperLayout, page: PageLayout, doc: PMNode, fn: (view: EditorView) => T): T {
  const host = document.createElement('div');
  host.setAttribute('style', HOST_STYLE);
  host.setAttribute('aria-hidden', 'true');
  if (paper.theme) host.dataset.theme = paper.theme;
  const sheet = element('page right');
  for (const [key, value] of Object.entries(pageStyle(paper))) {
    sheet.style.setProperty(key.startsWith('--') ? key : key.replace(/[A-Z]/g, (c) => `-${c.toLowerCase()}`), typeof value === 'number' ? `${value}px` : String(value));
  }
  const body = element(`page-body${metaVisibility.tags(page) ? ' has-tags' : ''}`);
  if (metaVisibility.date(page)) body.append(element('page-meta-row date-row'));
  let title: HTMLTextAreaElement | null = null;
  if (metaVisibility.title(page)) {
    const row = element('page-meta-row title-row');
    title = document.createElement('textarea');
    title.className = 'page-title-input';
    title.rows = 1;
    title.value = page.title;
    title.placeholder = TITLE_PLACEHOLDER;
    row.append(title);
    body.append(row);
  }
  const wrap = element('editor-wrap');
  const content = element('tiptap-content');
  wrap.append(content);
  body.append(wrap);
  sheet.append(body);
  host.append(sheet);
  document.body.append(host);
  // Editable as a page editor is: the engine breaks the lines of editable
  // text a little differently.
  const view = new EditorView(content, { state: EditorState.create({ doc }), editable: () => true });
  try {
    if (title) fitTitleField(title, lineUnit(paper));
    return fn(view);
  } finally {
    view.destroy();
    host.remove();
  }
}

function element(className: string): HTMLDivElement {
  const div = document.createElement('div');
  div.className = className;
  return div;
}
