// The terminal sizes and colours its rows with <style> elements that it
// makes and fills itself, with rules measured on the user's screen, so no
// hash known beforehand could allow them under the page's content policy.
// Text given to a style element made by script goes instead into a style
// sheet of its own, constructed and adopted by the document, which the
// policy leaves alone as it does any other change made through the CSS
// object model; the element stays empty, as the policy allows. The page's
// own styles are in its markup and never pass through here. Imported
// first, so that it is in place before the terminal opens.
//
// For the same reason a style attribute that the terminal writes as text
// (it colours the cells of a selection that way) is set through the
// element's style declaration instead, which the policy allows as well;
// the attribute then reads back as the declaration's text.
{
  const setAttribute = Element.prototype.setAttribute;
  Element.prototype.setAttribute = function (name, value) {
    if (this instanceof HTMLElement && String(name).toLowerCase() === 'style') {
      this.style.cssText = String(value);
      return;
    }
    setAttribute.call(this, name, value);
  };
}
{
  const node = Object.getOwnPropertyDescriptor(Node.prototype, 'textContent');
  const sheets = new WeakMap();
  Object.defineProperty(HTMLStyleElement.prototype, 'textContent', {
    configurable: true,
    get() {
      const sheet = sheets.get(this);
      return sheet ? sheet.text : node.get.call(this);
    },
    set(text) {
      let sheet = sheets.get(this);
      if (!sheet) {
        sheet = { styles: new CSSStyleSheet(), text: '' };
        sheets.set(this, sheet);
        document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet.styles];
      }
      sheet.text = String(text ?? '');
      sheet.styles.replaceSync(sheet.text);
    },
  });
}
