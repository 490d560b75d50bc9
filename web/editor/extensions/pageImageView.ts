import type { Node as PMNode } from '@tiptap/pm/model';
import { NodeSelection } from '@tiptap/pm/state';
import type { EditorView, NodeView } from '@tiptap/pm/view';
import {
  DELETE_PICTURE_LABEL,
  DELETE_PICTURE_SIGN,
  FIX_LABEL,
  FIX_TITLE,
  GRIP_TITLE,
  INLINE_MIN_WIDTH,
  INLINE_PICTURE_ALT,
} from '../pictures/constants';
import type { PageImageOptions } from '../../document/extensions/pageImage';
import { snapToLines } from '../../document/extensions/snapToLines';

interface PictureAttrs {
  src: string;
  width: number;
  height: number;
}

const attrsOf = (node: PMNode) => node.attrs as PictureAttrs;

function button(className: string, text: string, title: string): HTMLButtonElement {
  const element = document.createElement('button');
  element.type = 'button';
  element.className = className;
  element.textContent = text;
  element.title = title;
  // Pressing a button of the bar leaves the editor's focus and selection alone.
  element.addEventListener('mousedown', (event) => event.preventDefault());
  return element;
}

/**
 * The width and height the grip gives for `travel` page pixels to the
 * right: within the width bounds, the height keeping the start ratio.
 */
export function gripSize(start: PictureAttrs, travel: number, maxWidth: number) {
  const width = Math.min(maxWidth, Math.max(INLINE_MIN_WIDTH, start.width + travel));
  return { width, height: (width * start.height) / start.width };
}

/**
 * The live view of a picture in line: the picture on its block of whole
 * lines, and for the selected one the "Fixed on page" and delete buttons and
 * the resize grip. The grip repaints as it moves and changes the document
 * once, at release.
 */
export class PageImageView implements NodeView {
  readonly dom: HTMLElement;
  private readonly image: HTMLImageElement;
  private readonly bar: HTMLDivElement;
  private readonly grip: HTMLSpanElement;
  private node: PMNode;
  private endResize: ((commit: boolean) => void) | null = null;

  constructor(
    node: PMNode,
    private readonly view: EditorView,
    private readonly getPos: () => number | undefined,
    private readonly options: PageImageOptions,
  ) {
    this.node = node;
    this.dom = document.createElement('figure');
    this.dom.className = 'pn-figure';
    this.dom.setAttribute('data-pageimage', '1');
    this.dom.contentEditable = 'false';

    this.image = document.createElement('img');
    this.image.alt = INLINE_PICTURE_ALT;
    this.image.draggable = false;

    this.bar = document.createElement('div');
    this.bar.className = 'pn-bar';
    const fix = button('pn-fix', FIX_LABEL, FIX_TITLE);
    const remove = button('pn-del', DELETE_PICTURE_SIGN, DELETE_PICTURE_LABEL);
    remove.setAttribute('aria-label', DELETE_PICTURE_LABEL);
    fix.addEventListener('click', () => this.fix());
    remove.addEventListener('click', () => this.remove());
    this.bar.append(fix, remove);

    this.grip = document.createElement('span');
    this.grip.className = 'pn-grip';
    this.grip.title = GRIP_TITLE;
    this.grip.addEventListener('pointerdown', (event) => this.startResize(event));

    this.dom.append(this.image, this.bar, this.grip);
    const onPicture = (event: Event) => event.target === this.image || event.target === this.dom;
    // The press selects at once and keeps the browser from putting its caret
    // beside the picture: that caret, read back after the click, would
    // replace the node selection.
    this.dom.addEventListener('mousedown', (event) => {
      if (event.button !== 0 || !onPicture(event)) return;
      event.preventDefault();
      this.view.focus();
      this.select();
    });
    this.dom.addEventListener('click', (event) => {
      if (onPicture(event)) this.select();
    });
    this.paint(attrsOf(node));
  }

  update(node: PMNode): boolean {
    if (node.type !== this.node.type) return false;
    this.node = node;
    // A drag in progress shows its own size until it ends.
    if (!this.endResize) this.paint(attrsOf(node));
    return true;
  }

  selectNode(): void {
    this.dom.classList.add('selected');
  }

  deselectNode(): void {
    this.dom.classList.remove('selected');
  }

  /** The bar and the grip handle their own events. */
  stopEvent(event: Event): boolean {
    const target = event.target as Node | null;
    return !!target && (this.bar.contains(target) || this.grip.contains(target));
  }

  ignoreMutation(): boolean {
    return true;
  }

  destroy(): void {
    this.endResize?.(false);
  }

  private paint({ src, width, height }: PictureAttrs): void {
    // Setting the same source again would reload the picture.
    if (this.image.getAttribute('src') !== src) this.image.src = src;
    this.image.style.width = `${width}px`;
    this.image.style.height = `${height}px`;
    this.dom.style.height = `${snapToLines(height, this.options.unit())}px`;
  }

  private position(): number | null {
    const pos = this.getPos();
    return typeof pos === 'number' ? pos : null;
  }

  private select(): void {
    const pos = this.position();
    const { selection } = this.view.state;
    if (pos === null || (selection instanceof NodeSelection && selection.from === pos)) return;
    this.view.dispatch(this.view.state.tr.setSelection(NodeSelection.create(this.view.state.doc, pos)));
  }

  private remove(): void {
    const pos = this.position();
    if (pos === null) return;
    this.view.dispatch(this.view.state.tr.delete(pos, pos + this.node.nodeSize));
    this.view.focus();
  }

  private fix(): void {
    const pos = this.position();
    if (pos === null) return;
    const { src, width, height } = attrsOf(this.node);
    this.options.onFix({ pos, src, width, height, dom: this.dom });
  }

  private startResize(event: PointerEvent): void {
    if (this.endResize) return;
    event.preventDefault();
    event.stopPropagation();
    try {
      this.grip.setPointerCapture(event.pointerId);
    } catch {
      // Without the capture the drag still follows the pointer over the grip.
    }
    const layoutWidth = this.dom.offsetWidth;
    const zoom = (layoutWidth > 0 ? this.dom.getBoundingClientRect().width / layoutWidth : 0) || 1;
    const start = attrsOf(this.node);
    const startX = event.clientX;
    let size: { width: number; height: number } | null = null;

    const move = (e: PointerEvent) => {
      if (e.pointerId !== event.pointerId) return;
      size = gripSize(start, (e.clientX - startX) / zoom, this.options.maxWidth);
      this.paint({ ...start, ...size });
    };
    const end = (commit: boolean) => {
      this.grip.removeEventListener('pointermove', move);
      this.grip.removeEventListener('pointerup', up);
      this.grip.removeEventListener('pointercancel', up);
      this.grip.removeEventListener('lostpointercapture', up);
      this.endResize = null;
      if (commit && size) this.commitSize(size);
      else if (commit) this.paint(attrsOf(this.node));
    };
    const up = (e: PointerEvent) => {
      if (e.pointerId === event.pointerId) end(true);
    };
    this.grip.addEventListener('pointermove', move);
    this.grip.addEventListener('pointerup', up);
    this.grip.addEventListener('pointercancel', up);
    // A capture taken away (the window lost the pointer) ends the drag too.
    this.grip.addEventListener('lostpointercapture', up);
    this.endResize = end;
  }

  /**
   * One transaction at the node's position now: the text may have moved
   * the picture while the grip was held.
   */
  private commitSize(size: { width: number; height: number }): void {
    const pos = this.position();
    const width = Math.round(size.width);
    const height = Math.round(size.height);
    const current = attrsOf(this.node);
    const unchanged = current.width === width && current.height === height;
    if (pos === null || this.view.state.doc.nodeAt(pos) !== this.node || unchanged) {
      this.paint(current);
      return;
    }
    const tr = this.view.state.tr.setNodeAttribute(pos, 'width', width).setNodeAttribute(pos, 'height', height);
    this.view.dispatch(tr);
  }
}
