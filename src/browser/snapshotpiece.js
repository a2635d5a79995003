// The next piece of a text that snapshot.js kept; the last one lets it go. Nothing when the
// document is no longer the one that was read.
(function (id, at, piece) {
    'use strict';
    const kept = window.__orvixSnapshots;
    if (!kept || typeof kept[id] !== 'string')
        return null;
    const text = kept[id];
    if (at + piece >= text.length)
        delete kept[id];
    return text.slice(at, at + piece);
})
