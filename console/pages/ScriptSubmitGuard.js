// Runs in the page's own world before its scripts: a form sent by script
// (form.submit(), which raises no submit event) first raises the event
// "ovscriptsubmit", which the window's bridge cancels while another
// submission of the document is on its way; a cancelled one is not sent.
(function () {
    'use strict';
    var proto = HTMLFormElement.prototype;
    var submit = proto.submit;
    if (submit.ovAsksFirst)
        return;
    var asking = function () {
        if (this instanceof HTMLFormElement && this.isConnected &&
            !this.dispatchEvent(new Event('ovscriptsubmit', { bubbles: true, cancelable: true })))
            return;
        return submit.call(this);
    };
    Object.defineProperty(asking, 'ovAsksFirst', { value: true });
    Object.defineProperty(proto, 'submit', { value: asking, writable: false, configurable: false, enumerable: true });
})();
