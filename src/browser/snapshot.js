// Hands the document over as the engine's own serialisation of the live tree; a root whose
// tag name is not "HTML" comes with its name. Runs in the program's own script world, so the
// page's scripts can neither see this nor replace what it reads. An XML document is no page
// to capture, whatever its root is called. A text longer than the limit is not handed over
// at all, only its length: it would not be read, and moving it costs the program's time.
(function (limit) {
    'use strict';
    const root = document.documentElement;
    if (!root || !(document instanceof HTMLDocument))
        return null;
    const text = root.outerHTML;
    if (text.length > limit)
        return text.length;
    return root.tagName === 'HTML' ? text : [root.tagName, text];
})
