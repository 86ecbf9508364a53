// A Tab stop that shows nothing (an element of no size, placed off the page,
// or fully transparent) is taken out of the Tab order, so that Tab goes from
// one thing the operator sees to the next. The element keeps its clicks and
// the page's own focus(); one that shows again gets its Tab stop back. The
// order is looked at once the page has loaded, when its view is sized and
// before each Tab, so elements a script adds or moves are taken as they
// stand then.
(function () {
    'use strict';
    if (window.ovEmptyTabStops)
        return;
    window.ovEmptyTabStops = true;

    var focusable = 'a[href], area[href], button, input:not([type="hidden"]), select, textarea, iframe, ' +
                    'summary, [tabindex], [contenteditable]';
    var marker = 'data-ovtabstop';

    function transparent(element) {
        for (var e = element; e && e.nodeType === Node.ELEMENT_NODE; e = e.parentElement) {
            if (window.getComputedStyle(e).opacity === '0')
                return true;
        }
        return false;
    }

    function showsNothing(element) {
        var box = element.getBoundingClientRect();
        if (box.width <= 0 || box.height <= 0)
            return true;
        var right = box.right + window.scrollX;
        var bottom = box.bottom + window.scrollY;
        return right <= 0 || bottom <= 0 || transparent(element);
    }

    function drop(element) {
        element.setAttribute(marker, element.hasAttribute('tabindex') ? element.getAttribute('tabindex') : '');
        element.setAttribute('tabindex', '-1');
    }

    function restore(element) {
        var before = element.getAttribute(marker);
        element.removeAttribute(marker);
        if (before === '')
            element.removeAttribute('tabindex');
        else
            element.setAttribute('tabindex', before);
    }

    // A view not yet given its size lays nothing out: nothing is judged then.
    function sortTabStops() {
        if (window.innerWidth <= 0 || window.innerHeight <= 0)
            return;
        var found = document.querySelectorAll(focusable);
        for (var i = 0; i < found.length; ++i) {
            var element = found[i];
            var dropped = element.hasAttribute(marker);
            var empty = showsNothing(element);
            if (empty && !dropped && element.getAttribute('tabindex') !== '-1')
                drop(element);
            else if (!empty && dropped)
                restore(element);
        }
    }

    window.addEventListener('load', sortTabStops);
    window.addEventListener('resize', sortTabStops);
    document.addEventListener('keydown', function (event) {
        if (event.key === 'Tab')
            sortTabStops();
    }, true);
    if (document.readyState === 'complete')
        sortTabStops();
})();
