// Runs in the program's own script world on every page of the main browser: when a form posting
// to the game's entry address is submitted, it reports the login field's value at that moment.
// The page shares the document but not this world, so it can neither see nor forge the report
// (it carries a token only this script knows).
(function (config) {
    'use strict';
    if (window.__orvixLoginWatch)
        return;
    window.__orvixLoginWatch = true;
    let entry;
    try {
        entry = new URL(config.action);
    } catch (e) {
        return;
    }
    function postsToEntry(form) {
        try {
            const action = new URL(form.getAttribute('action') || '', document.baseURI);
            return (form.method || '').toLowerCase() === 'post' &&
                   action.protocol === entry.protocol &&
                   action.host.toLowerCase() === entry.host.toLowerCase() &&
                   action.pathname === entry.pathname;
        } catch (e) {
            return false;
        }
    }
    document.addEventListener('submit', function (event) {
        const form = event.target;
        if (!(form instanceof HTMLFormElement) || !postsToEntry(form))
            return;
        const field = form.elements.namedItem('login');
        if (!field || typeof field.value !== 'string')
            return;
        console.log(config.token + JSON.stringify(field.value));
    }, true);
})
