// Each frame tells the top page where it is, so that the program can resolve addresses
// against a frame of another origin, whose location it may not read. Runs in the program's
// own script world of every frame.
(function () {
    'use strict';
    if (window === window.top) {
        const self = window.__orvixFrames || (window.__orvixFrames = { queue: [], busy: false });
        if (!self.addresses)
            self.addresses = [];
        window.addEventListener('message', function (e) {
            const d = e.data;
            if (!e.source || !d || typeof d !== 'object' || typeof d.__orvixFrameAddress !== 'string')
                return;
            for (const entry of self.addresses)
                if (entry.win === e.source) {
                    entry.href = d.__orvixFrameAddress;
                    return;
                }
            self.addresses.push({ win: e.source, href: d.__orvixFrameAddress });
            if (self.addresses.length > 64)
                self.addresses.shift();
        });
        return;
    }
    try {
        window.top.postMessage({ __orvixFrameAddress: location.href }, '*');
    } catch (e) { /* nothing to tell */ }
})();
