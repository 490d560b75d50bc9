import StarterKit from '@tiptap/starter-kit';
import { EditorContent, useEditor } from '@tiptap/react';

/**
 * A bare Tiptap editor of a page's width and type, the yardstick the typing
 * benchmark measures the page editor against.
 */
export function BareEditor({ html }: { html: string }) {
  const editor = useEditor({ extensions: [StarterKit], content: html });
  return <EditorContent editor={editor} className="bare-editor" data-testid="bare-editor" />;
}
