// Hands the document over as the engine's own serialisation of the live tree, with the root's
// tag name. Runs in the program's own script world, so the page's scripts can neither see this
// nor replace what it reads. An XML document is no page to capture, whatever its root is
// called. A text longer than the limit is not handed over at all, only its length: it would
// not be read, and moving it costs the program's time. A long one comes in pieces, each its
// own hand-over (see snapshotpiece.js): converting one big text at once holds the program's
// GUI thread.
(function (limit, piece, id) {
    'use strict';
    const root = document.documentElement;
    if (!root || !(document instanceof HTMLDocument))
        return null;
    const text = root.outerHTML;
    if (text.length > limit)
        return text.length;
    if (text.length <= piece && root.tagName === 'HTML')
        return text; // the common case, kept lean
    if (text.length > piece) {
        const kept = (window.__orvixSnapshots = window.__orvixSnapshots || {});
        kept[id] = text;
    }
    return [root.tagName, text.length, text.slice(0, piece)];
})
