// Reports what the operator does in a page to the window that shows it. It runs
// in its own script world, so the page's scripts can neither see nor call it.
// Every message carries this document's token; the window acts only on the
// token of the document it last saw complete.
//
// The window may run this script into a document that already has it (the
// engine runs it at document creation in a task of its own, which a window's
// question can overtake): a document holds one bridge and one channel.
(function () {
    'use strict';
    if (window.ovBridge)
        return;
    var bridge = {};
    window.ovBridge = bridge;

    var policy = { clickGoesOn: OV_CLICK_GOES_ON, contextMenu: OV_CONTEXT_MENU };
    var maxChain = 102;
    var token = randomText();
    var channelObject = null;
    var waiting = [];
    var left = false;
    var dragNonce = '';

    function randomText() {
        var bytes = new Uint8Array(16);
        window.crypto.getRandomValues(bytes);
        return Array.prototype.map.call(bytes, function (b) {
            return ('0' + b.toString(16)).slice(-2);
        }).join('');
    }

    function attributesOf(element) {
        var list = [];
        for (var i = 0; i < element.attributes.length; ++i)
            list.push([element.attributes[i].name, element.attributes[i].value]);
        return list;
    }

    // The start element and its ancestors up to the root element.
    function chainFrom(start) {
        var chain = [];
        var element = start;
        while (element && element.nodeType === Node.ELEMENT_NODE && chain.length < maxChain) {
            chain.push({ id: element.getAttribute('id') || '', attributes: attributesOf(element) });
            element = element.parentNode;
        }
        return chain;
    }

    function controlsOf(doc) {
        var list = [];
        var found = doc.querySelectorAll('input, select, textarea');
        for (var i = 0; i < found.length; ++i) {
            var control = found[i];
            list.push({ id: control.getAttribute('id') || '', name: control.getAttribute('name') || '',
                        value: String(control.value), checked: !!control.checked });
        }
        return list;
    }

    // The number the window gave its wait page; empty for any other document.
    function waitMark() {
        var root = document.documentElement;
        return (root && root.getAttribute('data-ovwait')) || '';
    }

    function snapshotOf(start) {
        return { chain: chainFrom(start), controls: controlsOf(document) };
    }

    function post(message) {
        var text = JSON.stringify(message);
        if (channelObject)
            channelObject.report(text);
        else
            waiting.push(text);
    }

    function send(kind, fields) {
        if (left)
            return;
        fields.kind = kind;
        fields.token = token;
        post(fields);
    }

    // The last word of a document: everything it sent before has reached the
    // window once this arrives, and it sends nothing after.
    function leave() {
        if (left)
            return;
        send('leave', { sending: onItsWay() });
        left = true;
    }

    // The bridge stands before it joins the channel, so that a document whose
    // transport is not there yet still reports its load; what it sends before
    // joining waits.
    var transportLooks = 0;
    function joinChannel() {
        if (typeof qt === 'undefined' || !qt.webChannelTransport) {
            if (++transportLooks < 2000)
                setTimeout(joinChannel, 5);
            return;
        }
        new QWebChannel(ownTransport(qt.webChannelTransport), function (channel) {
            channelObject = channel.objects.ovBridge;
            var queued = waiting;
            waiting = [];
            queued.forEach(function (text) { channelObject.report(text); });
        });
    }

    // The engine hands every answer of the window's channel to the document
    // shown at that moment, also the answers to a document it has replaced.
    // Calls go out numbered in this document's name, and an answer in another
    // name is dropped, so neither document takes the other's answer for its own.
    function ownTransport(transport) {
        var prefix = token + ':';
        var own = {
            send: function (text) {
                var message = JSON.parse(text);
                if (message.id !== undefined)
                    message.id = prefix + message.id;
                transport.send(JSON.stringify(message));
            },
            onmessage: null
        };
        transport.onmessage = function (event) {
            var message = typeof event.data === 'string' ? JSON.parse(event.data) : event.data;
            if (message.id !== undefined) {
                if (typeof message.id !== 'string' || message.id.indexOf(prefix) !== 0)
                    return;
                message.id = Number(message.id.slice(prefix.length));
            }
            if (own.onmessage)
                own.onmessage({ data: message });
        };
        return own;
    }

    // A document left for the answer to its form still shows until that
    // answer comes; what the operator clicks in it then is told apart.
    // The second click of a double-click is one command's repeat, not a
    // command of its own: it is not reported (a receipt prints once).
    document.addEventListener('click', function (event) {
        if (event.detail > 1) {
            if (!policy.clickGoesOn)
                event.preventDefault();
            return;
        }
        if (left && submitting)
            post({ kind: 'clickWhileSending', token: token, snapshot: snapshotOf(event.target) });
        else
            send('click', { snapshot: snapshotOf(event.target) });
        if (!policy.clickGoesOn)
            event.preventDefault();
    }, true);

    document.addEventListener('contextmenu', function (event) {
        send('contextmenu', { snapshot: snapshotOf(event.target) });
        if (!policy.contextMenu)
            event.preventDefault();
    }, true);

    document.addEventListener('dragstart', function (event) {
        dragNonce = randomText();
        if (event.dataTransfer)
            event.dataTransfer.setData('text/plain', dragNonce);
        send('dragstart', { snapshot: snapshotOf(event.target), nonce: dragNonce });
    }, true);

    document.addEventListener('dragend', function () {
        send('dragend', { nonce: dragNonce });
    }, true);

    // One form, one submission: while a form this document sent to itself is
    // on its way, another one (a double-click, Enter twice, a click during the
    // answer, a form sent by script) is not sent, and the page's own handlers
    // never see it. A submission counts once it leaves: a submit event counts
    // once its handlers are through and none stopped its sending; a form the
    // page sends by script counts at once. So a page that stops the event,
    // checks its fields and sends the form itself (there and then or later)
    // sends it, and one whose check fails holds nothing back. The window says
    // when nothing is on its way any more and the document still stands (an
    // answer without a page). A form sent to another window or a frame is
    // left alone.
    var submitting = false;
    var undecided = null; // a submit event whose handlers may still stop it

    function targetOf(form, submitter) {
        var target = (submitter && submitter.getAttribute('formtarget')) || form.getAttribute('target');
        if (!target) {
            var base = document.querySelector('base[target]');
            target = base ? base.getAttribute('target') : '';
        }
        return (target || '').toLowerCase();
    }

    function sentHere(form, submitter) {
        var target = targetOf(form, submitter);
        var method = ((submitter && submitter.getAttribute('formmethod')) || form.getAttribute('method') || '').toLowerCase();
        return method !== 'dialog' && (target === '' || target === '_self' || target === '_top' || target === '_parent');
    }

    // A submit event whose dispatch is over has either left or been stopped.
    function onItsWay() {
        if (undecided && undecided.eventPhase === Event.NONE) {
            if (!undecided.defaultPrevented)
                submitting = true;
            undecided = null;
        }
        return submitting;
    }

    function refuse(event) {
        event.preventDefault();
        event.stopImmediatePropagation();
    }

    function guardSubmitEvent(event) {
        var form = event.target;
        if (!(form instanceof HTMLFormElement) || !sentHere(form, event.submitter))
            return;
        if (onItsWay()) {
            refuse(event);
            return;
        }
        undecided = event;
    }

    // The page's form.submit(): it leaves now, whatever the submit event
    // around it (if any) comes to; both would be one navigation.
    function guardScriptSubmit(event) {
        var form = event.target;
        if (!(form instanceof HTMLFormElement) || !sentHere(form, null))
            return;
        if (onItsWay()) {
            refuse(event);
            return;
        }
        submitting = true;
    }

    window.addEventListener('submit', guardSubmitEvent, true);
    // The page world's form.submit() asks by this event first (it raises no submit event).
    window.addEventListener('ovscriptsubmit', guardScriptSubmit, true);
    bridge.submissionOver = function () {
        submitting = false;
        undecided = null;
    };

    // The wait page says so once it stands: its window opens the page queued
    // behind it then, whether or not a load signal comes for it.
    document.addEventListener('DOMContentLoaded', function () {
        var wait = waitMark();
        if (wait)
            send('waitShown', { wait: wait });
    }, true);

    window.addEventListener('beforeunload', leave, true);
    window.addEventListener('pagehide', leave, true);

    // The document has loaded: the window asks it for its completion.
    function sayLoaded() {
        send('loaded', {});
    }
    window.addEventListener('load', sayLoaded);

    // What the window needs to complete this document, once. A document that
    // a later opening of the window left behind (the window marks it so) or
    // one still loading does not complete; nor does one a second time.
    var completed = false;
    bridge.completion = function () {
        var complete = document.readyState === 'complete' && !window.ovLeftBehind && !left && !completed;
        if (complete)
            completed = true;
        return JSON.stringify({ complete: complete, token: token, origin: window.location.origin, wait: waitMark(),
                                snapshot: complete ? snapshotOf(document.body) : { chain: [], controls: [] } });
    };
    bridge.setPolicy = function (clickGoesOn, contextMenu) {
        policy.clickGoesOn = clickGoesOn;
        policy.contextMenu = contextMenu;
    };

    joinChannel();
    if (document.readyState === 'complete')
        sayLoaded();
})();
