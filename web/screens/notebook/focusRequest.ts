/** Which page editor takes the caret next, and where. */
export interface FocusRequest {
  id: string;
  blocks: number;
  /** The caret's position when it goes right after text moved to the page. */
  at?: number;
  end?: boolean;
  backspace?: boolean;
  join?: boolean;
}
