// How the page's terminal looks and behaves, apart from its size: the
// page and the benchmark's floor, which must open the same terminal, both
// take it from here.
export const fontFamily = '"DejaVu Sans Mono", Menlo, Consolas, "Liberation Mono", monospace';

export function terminalOptions({ cols, rows, fontSize }) {
  return {
    cols,
    rows,
    fontSize,
    fontFamily,
    convertEol: true,
    // Off: in that mode the terminal drops text inserted without keys and
    // lets arrows move its hidden input's caret, which puts an input
    // method's text in the wrong place. Screen readers read the page's
    // own copy instead (screen_reader_text.mjs).
    screenReaderMode: false,
    cursorBlink: true,
    scrollback: 1000,
    theme: { background: '#10141b', foreground: '#e8ebf0', cursor: '#f0c040' },
  };
}
