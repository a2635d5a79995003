// Loads into named frames from inside the page, one request after another so they reach the
// server in the order they were given. Runs in the program's own script world. Every job ends,
// whatever happens to it (answer, error, exception, time-out, another origin, no such frame),
// and starts the next.
(function (op) {
    'use strict';
    const self = window.__orvixFrames || (window.__orvixFrames = { queue: [], busy: false });
    if (!self.addresses)
        self.addresses = [];

    function findFrame(doc, name) {
        for (const el of doc.querySelectorAll('frame, iframe')) {
            if (el.name === name)
                return el;
            try {
                const inner = el.contentDocument && findFrame(el.contentDocument, name);
                if (inner)
                    return inner;
            } catch (e) { /* another origin: not ours to search */ }
        }
        return null;
    }

    // The frame's document when the page may touch it, null for another origin's page.
    function documentOf(win) {
        try {
            const doc = win.document;
            return doc && typeof doc.baseURI === 'string' ? doc : null;
        } catch (e) {
            return null;
        }
    }

    // Where a frame of another origin is: what it told us when it loaded, what we sent it to
    // last, or the address the frame element was given.
    function addressOf(el, win) {
        for (const entry of self.addresses)
            if (entry.win === win)
                return entry.href;
        return el.src || document.baseURI;
    }

    function noteAddress(win, href) {
        for (const entry of self.addresses)
            if (entry.win === win) {
                entry.href = href;
                return;
            }
        self.addresses.push({ win: win, href: href });
        if (self.addresses.length > 64)
            self.addresses.shift();
    }

    function charsetOf(xhr) {
        const m = /charset=([^;]+)/i.exec(xhr.getResponseHeader('Content-Type') || '');
        return m ? m[1].trim() : 'windows-1251';
    }

    function show(win, xhr) {
        let text;
        try {
            text = new TextDecoder(charsetOf(xhr)).decode(xhr.response);
        } catch (e) {
            text = new TextDecoder('windows-1251').decode(xhr.response);
        }
        const doc = win.document;
        doc.open();
        doc.write(text);
        doc.close();
        try { win.history.replaceState(null, '', xhr.responseURL); } catch (e) { }
    }

    function bodyBytes(job) {
        return Uint8Array.from(atob(job.body), c => c.charCodeAt(0));
    }

    // The body as the server reads it: name=value pairs, "+" a blank, %XX a byte, 1251 text.
    function formFields(bytes) {
        const fields = [];
        const decoder = new TextDecoder('windows-1251');
        function text(part) {
            const out = [];
            for (let i = 0; i < part.length; ++i) {
                const b = part[i];
                if (b === 0x2B) {
                    out.push(0x20);
                } else if (b === 0x25 && i + 2 < part.length &&
                           /^[0-9A-Fa-f]{2}$/.test(String.fromCharCode(part[i + 1], part[i + 2]))) {
                    out.push(parseInt(String.fromCharCode(part[i + 1], part[i + 2]), 16));
                    i += 2;
                } else {
                    out.push(b);
                }
            }
            return decoder.decode(new Uint8Array(out));
        }
        let start = 0;
        for (let i = 0; i <= bytes.length; ++i) {
            if (i < bytes.length && bytes[i] !== 0x26)
                continue;
            const pair = bytes.subarray(start, i);
            start = i + 1;
            if (!pair.length)
                continue;
            const eq = pair.indexOf(0x3D);
            fields.push(eq < 0 ? [text(pair), ''] : [text(pair.subarray(0, eq)), text(pair.subarray(eq + 1))]);
        }
        return fields;
    }

    // A form post into the named target, as the game's own forms post.
    function postAsForm(url, target, job) {
        const form = document.createElement('form');
        form.method = 'post';
        form.action = url;
        form.target = target;
        form.acceptCharset = 'windows-1251';
        form.enctype = 'application/x-www-form-urlencoded';
        form.style.display = 'none';
        for (const [name, value] of formFields(bodyBytes(job))) {
            const input = document.createElement('input');
            input.type = 'hidden';
            input.name = name;
            input.value = value;
            form.appendChild(input);
        }
        document.documentElement.appendChild(form);
        try {
            form.submit();
        } finally {
            form.remove();
        }
    }

    // A post to this page's own origin keeps its exact bytes: sent from here, its answer is
    // written into the frame once the frame holds a blank page of this origin.
    function postExactIntoForeign(el, win, url, job, finish, state) {
        const xhr = new XMLHttpRequest();
        state.xhr = xhr;
        xhr.open('POST', url, true);
        xhr.responseType = 'arraybuffer';
        xhr.setRequestHeader('Content-Type', 'application/x-www-form-urlencoded');
        xhr.timeout = job.timeout;
        xhr.onloadend = function () {
            if (state.finished)
                return;
            if (xhr.status === 0) {
                finish('post to ' + url + ' failed');
                return;
            }
            try {
                el.addEventListener('load', () => {
                    if (state.finished)
                        return;
                    try {
                        show(el.contentWindow, xhr);
                        noteAddress(el.contentWindow, xhr.responseURL || url);
                        finish();
                    } catch (e) {
                        finish('frame ' + job.frame + ': ' + e);
                    }
                }, { once: true });
                win.location.href = 'about:blank';
            } catch (e) {
                finish('frame ' + job.frame + ': ' + e);
            }
        };
        xhr.send(bodyBytes(job));
    }

    // A frame that shows another origin's page: a plain navigation (or post) of that frame,
    // done once the frame has loaded what it was sent.
    function loadForeign(el, win, job, finish, state) {
        const url = new URL(job.url, addressOf(el, win)).href;
        if (job.body !== null && new URL(url).origin === location.origin) {
            postExactIntoForeign(el, win, url, job, finish, state);
            return;
        }
        el.addEventListener('load', () => finish(), { once: true });
        noteAddress(win, url);
        if (job.body === null)
            win.location.href = url;
        else
            postAsForm(url, job.frame, job);
    }

    // No such frame: as any target the page lacks, a new window (the program decides where
    // it goes).
    function openElsewhere(job) {
        const url = new URL(job.url, document.baseURI).href;
        if (job.body === null)
            window.open(url, job.frame);
        else
            postAsForm(url, job.frame, job);
    }

    function loadSameOrigin(el, win, doc, job, finish, abortable) {
        const url = new URL(job.url, doc.baseURI).href;
        const xhr = new XMLHttpRequest();
        abortable.xhr = xhr;
        xhr.open(job.body === null ? 'GET' : 'POST', url, true);
        xhr.responseType = 'arraybuffer';
        if (job.body !== null) {
            xhr.setRequestHeader('Content-Type', 'application/x-www-form-urlencoded');
        } else if (job.fromServer) {
            xhr.setRequestHeader('Cache-Control', 'no-cache');
            xhr.setRequestHeader('Pragma', 'no-cache');
        }
        // A server that takes the request and never answers must not hold up every later one.
        let timedOut = false;
        xhr.timeout = job.timeout;
        xhr.ontimeout = function () { timedOut = true; };
        xhr.onloadend = function () {
            if (abortable.finished)
                return;
            try {
                if (timedOut) {
                    finish('no answer from ' + url);
                } else if (xhr.status !== 0) {
                    show(win, xhr);
                    finish();
                } else if (new URL(url).origin === location.origin) {
                    finish((job.body === null ? 'load of ' : 'post to ') + url + ' failed');
                } else {
                    // Another origin's address: the frame goes there itself.
                    loadForeign(el, win, job, finish, abortable);
                }
            } catch (e) {
                finish('frame ' + job.frame + ': ' + e);
            }
        };
        xhr.send(job.body === null ? null : bodyBytes(job));
    }

    function next() {
        self.busy = false;
        if (self.queue.length)
            run(self.queue.shift());
    }

    function run(job) {
        self.busy = true;
        const state = { finished: false, xhr: null };
        let timer = 0;
        function finish(note) {
            if (state.finished)
                return;
            state.finished = true;
            clearTimeout(timer);
            if (note)
                console.warn('orvix: ' + note);
            next();
        }
        // Nothing that happens to a job may keep the queue busy for good.
        timer = setTimeout(() => {
            if (state.xhr)
                state.xhr.abort();
            finish('frame ' + job.frame + ': no answer in time');
        }, job.timeout + 1000);
        try {
            const el = findFrame(document, job.frame);
            const win = el && el.contentWindow;
            if (!win) {
                openElsewhere(job);
                finish();
                return;
            }
            const doc = documentOf(win);
            if (doc)
                loadSameOrigin(el, win, doc, job, finish, state);
            else
                loadForeign(el, win, job, finish, state);
        } catch (e) {
            finish('frame ' + job.frame + ': ' + e);
        }
    }

    if (self.busy)
        self.queue.push(op);
    else
        run(op);
})
