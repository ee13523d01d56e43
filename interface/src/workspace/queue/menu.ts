// One action of a popover menu.
export interface MenuAction {
  label: string;
  run: () => void;
  disabled?: boolean;
  /** Shown in the destructive colour. */
  destructive?: boolean;
}
