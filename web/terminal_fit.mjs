// The terminal's size follows the screen: its columns and font the width,
// its rows the height that is visible now. On a phone that height shrinks
// when the on-screen keyboard comes up and changes on every rotation; the
// rows shrink with it, so that the row being typed on and, after a run,
// the line and the button under the terminal stay in view.
import { fontFamily } from './terminal_options.mjs';
// Wide enough that the longest result line (eight numbers of twelve
// characters, tabs between) never wraps where the screen has the room.
const wideColumns = 132;
const smallestWideFont = 11;
const largestFont = 16;
// Where 132 columns do not fit: at least as many columns as the result
// line of one-digit fractions takes, so that its last group ("=1/2",
// "=-3/8") is not cut at the row's end, at a font between these sizes.
const narrowColumns = 45;
const smallestNarrowFont = 12;
const largestNarrowFont = 14;
// More rows than the longest transcript takes would only be empty.
const mostRows = 30;
const fewestRows = 4;
// With fewer rows than this below the page's heading, the heading makes
// way: the page scrolls so that the terminal's help starts at the
// screen's top (and, with fewer than fewestRows left, the terminal).
const comfortableRows = 20;

// A monospace cell is this many font sizes wide, as measured(probe)
// reads it from a probe in the page; measured also reads whatever else
// is wanted from the same layout, before the probe goes.
function cellWidthPerFontSize(measured) {
  const probe = document.createElement('span');
  // Fixed, so that it widens nothing that scrolls and the page's own
  // widths read beside it are those without it.
  probe.style.cssText = 'position:fixed;top:0;left:0;visibility:hidden;white-space:pre;font-size:100px';
  probe.style.fontFamily = fontFamily;
  probe.textContent = 'W'.repeat(50);
  document.body.appendChild(probe);
  const width = measured(probe) / 50 / 100;
  probe.remove();
  return width || 0.6;
}

// main holds the terminal and what must stay in view with it.
export function create(screen, main) {
  function contentWidth() {
    const style = getComputedStyle(screen);
    return screen.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
  }

  // The page is laid out once for both the cell and the first width.
  let firstWidth;
  const cellRatio = cellWidthPerFontSize((probe) => {
    const width = probe.getBoundingClientRect().width;
    firstWidth = contentWidth();
    return width;
  }) * 1.03;

  // All the columns at a readable size where they fit; on a phone,
  // fewer columns, and long lines wrap.
  function columns(width = contentWidth()) {
    const wideFont = Math.floor((width / (wideColumns * cellRatio)) * 2) / 2;
    if (wideFont >= smallestWideFont) return { cols: wideColumns, fontSize: Math.min(wideFont, largestFont) };
    const fit = Math.floor((width / (narrowColumns * cellRatio)) * 2) / 2;
    const fontSize = Math.min(largestNarrowFont, Math.max(smallestNarrowFont, fit));
    return { cols: Math.max(20, Math.floor(width / (fontSize * cellRatio))), fontSize };
  }

  // The height the page shows now, in the page's own pixels: the visual
  // viewport without the keyboard, but not made smaller by a pinch zoom.
  function visibleHeight() {
    const view = window.visualViewport;
    return view ? view.height * view.scale : window.innerHeight;
  }

  function visibleTop() {
    return window.visualViewport ? window.visualViewport.offsetTop : 0;
  }

  // Rows for the visible height, and what is to be scrolled to the top of
  // the screen for them: nothing, when everything from the heading down
  // fits with enough rows; main, the terminal with its help above and
  // its status below, when that fits; else the terminal alone, so that
  // at least the row being typed on is seen.
  function rowsFor(term) {
    const cells = screen.querySelector('.xterm-screen');
    const cell = cells ? cells.getBoundingClientRect().height / term.rows : 0;
    if (!cell) return { rows: term.rows, top: null };
    const frame = screen.getBoundingClientRect().height - cell * term.rows;
    const beside = main.getBoundingClientRect().height - screen.getBoundingClientRect().height;
    const above = main.getBoundingClientRect().top + window.scrollY;
    const room = visibleHeight() - frame - 4;
    const withHeading = Math.floor((room - beside - above) / cell);
    if (withHeading >= comfortableRows) return { rows: Math.min(withHeading, mostRows), top: null };
    const withMain = Math.floor((room - beside) / cell);
    if (withMain >= fewestRows) return { rows: Math.min(withMain, mostRows), top: main };
    return { rows: Math.max(1, Math.min(Math.floor(room / cell), fewestRows)), top: screen };
  }

  // Sizes the terminal for the screen; with inView, also scrolls the
  // page so that the terminal and what is under it are seen.
  function fit(term, inView, whole) {
    const next = columns();
    if (next.fontSize !== term.options.fontSize) term.options.fontSize = next.fontSize;
    if (next.cols !== term.cols) term.resize(next.cols, term.rows);
    const height = rowsFor(term);
    if (height.rows !== term.rows) term.resize(term.cols, height.rows);
    // A page too short to be scrolled that far is lengthened below its
    // end for as long as it must be.
    const page = document.documentElement;
    page.style.minHeight = '';
    if (!inView) return;
    const top = visibleTop();
    if (height.top) {
      const box = height.top.getBoundingClientRect();
      page.style.minHeight = `${box.top + window.scrollY + window.innerHeight}px`;
      window.scrollBy(0, box.top - top);
    } else {
      const box = main.getBoundingClientRect();
      if (box.top < top || box.bottom > top + visibleHeight()) window.scrollTo(0, 0);
    }
    // What must be seen whole (the answer once it has come, the end of a
    // run) is brought into view, even where that leaves the terminal's
    // rows above it: all of it where the screen has the room, else the
    // first of it.
    if (whole.length) {
      const boxes = whole.map((element) => element.getBoundingClientRect());
      const all = { top: Math.min(...boxes.map((b) => b.top)), bottom: Math.max(...boxes.map((b) => b.bottom)) };
      const box = all.bottom - all.top <= visibleHeight() ? all : boxes[0];
      const bottom = top + visibleHeight();
      if (box.bottom > bottom) {
        page.style.minHeight = `${Math.max(page.scrollHeight, box.bottom + window.scrollY)}px`;
        window.scrollBy(0, Math.min(box.bottom - bottom, box.top - top));
      } else if (box.top < top) window.scrollBy(0, box.top - top);
    }
  }

  // Scrolls the page, if need be, until the row the cursor is on is seen
  // whole. The browser, to show the focused input, scrolls only until
  // the terminal's hidden text area is in view, which may leave the row
  // being typed on half above the screen or below it.
  function revealCursorRow(term) {
    const cells = screen.querySelector('.xterm-screen');
    if (!cells) return;
    const box = cells.getBoundingClientRect();
    const cell = box.height / term.rows;
    const rowTop = box.top + term.buffer.active.cursorY * cell;
    const top = visibleTop();
    const bottom = top + visibleHeight();
    if (rowTop < top) window.scrollBy(0, rowTop - top);
    else if (rowTop + cell > bottom) window.scrollBy(0, rowTop + cell - bottom);
  }

  return {
    revealCursorRow,
    initial: () => ({ ...columns(firstWidth), rows: mostRows }),
    // A terminal addon that keeps the terminal fitted from now on: to a
    // resize of the window, a rotation, or the on-screen keyboard, which
    // shrinks only the visual viewport. Its refit() asks for a fit at the
    // next frame, as a change of what is under the terminal needs one too;
    // inView() says whether the page is to scroll to the terminal, and
    // whole() lists what is then to be seen whole, the first first.
    follow(inView, whole = () => []) {
      let term = null;
      let frame = 0;
      const refit = () => {
        if (frame || !term) return;
        frame = requestAnimationFrame(() => {
          frame = 0;
          fit(term, inView(), whole());
        });
      };
      const listening = new AbortController();
      return {
        refit,
        activate(terminal) {
          term = terminal;
          window.addEventListener('resize', refit, { signal: listening.signal });
          window.visualViewport?.addEventListener('resize', refit, { signal: listening.signal });
          refit();
        },
        dispose() {
          listening.abort();
          if (frame) cancelAnimationFrame(frame);
          frame = 0;
          term = null;
        },
      };
    },
  };
}
