// Evaluated once per engine, not in strict mode, so that "this" is the global
// object, after every global a page sees is in place. Nothing may pass from
// one page to the next:
//  - every object reachable from the globals (the built-in constructors, their
//    prototypes, Math, JSON, the bridge's functions) is frozen now, so no page
//    can change it. On the prototypes, the few members that pages commonly
//    give their own objects (toString, constructor, name, message, ...) stay
//    writable, so that assigning them on an object that inherits them works as
//    always; they are put back after each page instead.
//  - the global bindings are kept as they are now and put back after each
//    page; a global that cannot be put back makes restore() answer false.
//  - the last match of the regular expressions is forgotten.
// What the engine's native code would recurse through without a bound (and
// end the process on) is bounded first, before anything is frozen:
//  - Array join, toString and toLocaleString go through a script frame for
//    each level of nesting, so that the engine's own call depth limit ends a
//    nested array with a RangeError;
//  - a regular expression whose groups nest deeper than MostRegExpNesting,
//    and a proxy over proxies deeper than MostProxyNesting, stop the page
//    (refuse) before the engine compiles or follows them;
//  - a script made at run time (Function and its kin) with a line holding
//    more than MostLineParentheses parentheses is refused likewise: a regular
//    expression literal lies on one line, so none of its groups nest deeper.
// It works only with functions taken before any page ran.
(function (global) {
    'use strict';
    const getPrototypeOf = Object.getPrototypeOf;
    const setPrototypeOf = Object.setPrototypeOf;
    const ownKeys = Reflect.ownKeys;
    const describe = Reflect.getOwnPropertyDescriptor;
    const define = Reflect.defineProperty;
    const deleteProperty = Reflect.deleteProperty;
    const isExtensible = Object.isExtensible;
    const preventExtensions = Object.preventExtensions;
    const freeze = Object.freeze;
    const hasOwn = Function.prototype.call.bind(Object.prototype.hasOwnProperty);
    const same = Object.is;
    const exec = Function.prototype.call.bind(RegExp.prototype.exec);
    const emptyPattern = /(?:)/;
    const overridable = ['constructor', 'toString', 'toLocaleString', 'valueOf', 'toJSON', 'name', 'message'];

    function isObject(value) {
        return value !== null && (typeof value === 'object' || typeof value === 'function');
    }

    // Intrinsics that no property leads to, only an object of their kind.
    function hiddenIntrinsics() {
        const sources = [
            'return Object.getPrototypeOf(function* () {})',
            'return Object.getPrototypeOf(function* () {}())',
            'return Object.getPrototypeOf([][Symbol.iterator]())',
            'return Object.getPrototypeOf(new Map()[Symbol.iterator]())',
            'return Object.getPrototypeOf(new Set()[Symbol.iterator]())',
            "return Object.getPrototypeOf(''[Symbol.iterator]())",
            "return Object.getPrototypeOf(/x/[Symbol.matchAll]('x'))",
            'return Object.getPrototypeOf(async function () {})',
        ];
        const found = [];
        for (let i = 0; i < sources.length; ++i) {
            try { found.push(new Function(sources[i])()); } catch (ignored) { }
        }
        return found;
    }

    // Every object reachable from the roots by property or prototype, but the global object.
    function reachable(roots) {
        const seen = new Set();
        const queue = roots.slice();
        while (queue.length > 0) {
            const item = queue.pop();
            if (!isObject(item) || item === global || seen.has(item))
                continue;
            seen.add(item);
            queue.push(getPrototypeOf(item));
            const keys = ownKeys(item);
            for (let i = 0; i < keys.length; ++i) {
                const property = describe(item, keys[i]);
                if (hasOwn(property, 'value'))
                    queue.push(property.value);
                else
                    queue.push(property.get, property.set);
            }
        }
        return seen;
    }

    // Freezes an object but its overridable members, which stay writable
    // data properties (never accessors, never removed) and are remembered.
    function lockPrototype(proto, watched) {
        const keys = ownKeys(proto);
        for (let i = 0; i < keys.length; ++i) {
            const key = keys[i];
            const property = describe(proto, key);
            const keep = hasOwn(property, 'value') && property.writable && overridable.indexOf(key) >= 0;
            if (keep) {
                define(proto, key, { configurable: false });
                watched.push(proto, key, property.value);
            } else if (hasOwn(property, 'value')) {
                define(proto, key, { configurable: false, writable: false });
            } else {
                define(proto, key, { configurable: false });
            }
        }
        preventExtensions(proto);
    }

    function harden() {
        const names = ownKeys(global);
        const roots = hiddenIntrinsics();
        for (let i = 0; i < names.length; ++i) {
            const property = describe(global, names[i]);
            roots.push(property.value, property.get, property.set);
        }
        const objects = reachable(roots);
        const prototypes = new Set();
        objects.forEach(item => {
            if (typeof item === 'function' && isObject(item.prototype) && objects.has(item.prototype))
                prototypes.add(item.prototype);
        });
        prototypes.add(Object.prototype);
        const watched = [];
        objects.forEach(item => {
            if (prototypes.has(item))
                lockPrototype(item, watched);
            else
                freeze(item);
        });
        return watched;
    }

    // The global bindings stay plain values: none can become an accessor
    // (whose getter would run page code after the page) or go away. Those a
    // page may assign are remembered as [object, key, value] like the
    // prototypes' overridable members.
    function pinGlobals(names, pinned) {
        for (let i = 0; i < names.length; ++i) {
            const property = describe(global, names[i]);
            define(global, names[i], { configurable: false });
            if (hasOwn(property, 'value') && property.writable)
                pinned.push(global, names[i], property.value);
        }
    }

    const refuse = global.__ovRefuse;
    deleteProperty(global, '__ovRefuse');
    const MostRegExpNesting = 1000;
    const MostProxyNesting = 1000;
    const MostLineParentheses = 50000;
    const apply = Reflect.apply;
    const construct = Reflect.construct;
    const MapOf = Map;
    const mapGet = Function.prototype.call.bind(Map.prototype.get);
    const mapSet = Function.prototype.call.bind(Map.prototype.set);
    const mapClear = Function.prototype.call.bind(Map.prototype.clear);
    const sourceOf = Function.prototype.call.bind(describe(RegExp.prototype, 'source').get);
    const toText = String;

    // The deepest nesting of groups in a pattern, as the engine reads it:
    // an escaped character and a character class open no group.
    function regExpNesting(pattern) {
        let depth = 0;
        let most = 0;
        let inClass = false;
        for (let i = 0; i < pattern.length; ++i) {
            const c = pattern.charCodeAt(i);
            if (c === 92) {
                ++i;
            } else if (inClass) {
                inClass = c !== 93;
            } else if (c === 91) {
                inClass = true;
            } else if (c === 40) {
                most = depth + 1 > most ? depth + 1 : most;
                ++depth;
            } else if (c === 41 && depth > 0) {
                --depth;
            }
        }
        return most;
    }

    // The most parentheses on one line of a script.
    function lineParentheses(text) {
        let count = 0;
        let most = 0;
        for (let i = 0; i < text.length; ++i) {
            const c = text.charCodeAt(i);
            if (c === 40)
                most = ++count > most ? count : most;
            else if (c === 10 || c === 13 || c === 0x2028 || c === 0x2029)
                count = 0;
        }
        return most;
    }

    function checkScript(text) {
        if (lineParentheses(text) > MostLineParentheses)
            refuse('a line of a script holds more than ' + MostLineParentheses + ' parentheses (split it over several lines)');
    }

    // A regular expression object passes as it is (its source is checked);
    // anything else as the string it was checked as, so that it is read once.
    function checkedPattern(value) {
        let pattern = value === undefined ? '' : value;
        let text = null;
        if (isObject(value)) {
            try {
                text = sourceOf(value);
            } catch (notRegExp) {
            }
        }
        if (text === null) {
            text = toText(pattern);
            pattern = text;
        }
        if (regExpNesting(text) > MostRegExpNesting)
            refuse('a regular expression nests its groups deeper than ' + MostRegExpNesting +
                   ' (nest fewer groups, or match the text in steps)');
        return pattern;
    }

    function guardArrays() {
        const proto = Array.prototype;
        const nativeJoin = proto.join;
        const nativeToString = proto.toString;
        const nativeToLocaleString = proto.toLocaleString;
        define(proto, 'join', { value: function join(separator) { return apply(nativeJoin, this, arguments); } });
        define(proto, 'toString', { value: function toString() { return apply(nativeToString, this, arguments); } });
        define(proto, 'toLocaleString', {
            value: function toLocaleString() { return apply(nativeToLocaleString, this, arguments); }
        });
    }

    const OriginalRegExp = RegExp;
    function guardRegExp() {
        const SafeRegExp = function RegExp(pattern, flags) {
            const checked = checkedPattern(pattern);
            if (new.target === undefined)
                return apply(OriginalRegExp, undefined, [checked, flags]);
            return construct(OriginalRegExp, [checked, flags], new.target === SafeRegExp ? OriginalRegExp : new.target);
        };
        const keys = ownKeys(OriginalRegExp);
        for (let i = 0; i < keys.length; ++i) {
            if (!hasOwn(SafeRegExp, keys[i]))
                define(SafeRegExp, keys[i], describe(OriginalRegExp, keys[i]));
        }
        define(SafeRegExp, 'prototype', { value: OriginalRegExp.prototype, writable: false });
        define(OriginalRegExp.prototype, 'constructor', { value: SafeRegExp });
        global.RegExp = SafeRegExp;
        const nativeCompile = OriginalRegExp.prototype.compile;
        if (typeof nativeCompile === 'function') {
            define(OriginalRegExp.prototype, 'compile', {
                value: function compile(pattern, flags) { return apply(nativeCompile, this, [checkedPattern(pattern), flags]); }
            });
        }
        // These make a regular expression of a string argument inside the engine.
        const proto = String.prototype;
        ['match', 'matchAll', 'search'].forEach(name => {
            const original = proto[name];
            if (typeof original !== 'function')
                return;
            const guarded = {
                [name](pattern) {
                    if (!isObject(pattern))
                        checkedPattern(pattern);
                    return apply(original, this, arguments);
                }
            }[name];
            define(proto, name, { value: guarded });
        });
    }

    // The depth of each proxy made while a page runs, forgotten after it
    // (nothing of a page reaches the next). Not a WeakMap: with one, this
    // engine ended the process when it swept the entries of collected proxies.
    const proxyDepths = new MapOf();
    function guardProxy() {
        const OriginalProxy = Proxy;
        const nativeRevocable = Proxy.revocable;
        const depthOf = value => (isObject(value) ? mapGet(proxyDepths, value) || 0 : 0);
        function nest(target, handler) {
            const depth = 1 + (depthOf(target) > depthOf(handler) ? depthOf(target) : depthOf(handler));
            if (depth > MostProxyNesting)
                refuse('a proxy nests deeper than ' + MostProxyNesting + ' (wrap the object in fewer proxies)');
            return depth;
        }
        const SafeProxy = function Proxy(target, handler) {
            if (new.target === undefined)
                return apply(OriginalProxy, undefined, [target, handler]);
            const depth = nest(target, handler);
            const proxy = construct(OriginalProxy, [target, handler]);
            mapSet(proxyDepths, proxy, depth);
            return proxy;
        };
        define(SafeProxy, 'revocable', {
            value: function revocable(target, handler) {
                const depth = nest(target, handler);
                const made = apply(nativeRevocable, OriginalProxy, [target, handler]);
                mapSet(proxyDepths, made.proxy, depth);
                return made;
            },
            writable: true, configurable: true,
        });
        global.Proxy = SafeProxy;
    }

    // Function, and the constructors of generators and async functions that
    // only their prototypes lead to, compile the text they are given.
    function guardFunctionConstructors() {
        const makers = [Function];
        const hidden = ['return Object.getPrototypeOf(function* () {}).constructor',
                        'return Object.getPrototypeOf(async function () {}).constructor'];
        for (let i = 0; i < hidden.length; ++i) {
            try { makers.push(new Function(hidden[i])()); } catch (ignored) { }
        }
        makers.forEach(Original => {
            const Safe = function (...parts) {
                const texts = [];
                for (let p = 0; p < parts.length; ++p) {
                    texts.push(toText(parts[p]));
                    checkScript(texts[p]);
                }
                return construct(Original, texts, new.target === undefined || new.target === Safe ? Original : new.target);
            };
            define(Safe, 'name', { value: Original.name });
            define(Safe, 'length', { value: Original.length });
            define(Safe, 'prototype', { value: Original.prototype, writable: false });
            define(Original.prototype, 'constructor', { value: Safe });
            if (Original === Function)
                global.Function = Safe;
        });
    }

    // The text of a page's function, checked before it is compiled: nothing
    // in it may close the function it is put in, and no line of it may hold
    // more parentheses than a regular expression may nest. Answers null when
    // it passes, else why not, whether it is a fault of its syntax and the
    // line of the script the engine names (its body's lines count from the
    // script's second, as Function counts them; the engine names the first
    // for a fault of the grammar).
    const OriginalFunction = Function;
    const OriginalReferenceError = ReferenceError;
    // What to write instead, where the engine's words do not say it.
    function hintFor(error) {
        if (error instanceof OriginalReferenceError && toText(error.message).indexOf('lvalue') >= 0)
            return ' (only a variable or a property takes a value: a field is set through its Value, rs("x").Value = 5)';
        return '';
    }
    const prefix = '(function () {\n';
    const suffix = '})';
    function checkPage(script) {
        if (lineParentheses(script) > MostLineParentheses)
            return { reason: 'a line of the page holds more than ' + MostLineParentheses +
                     ' parentheses (split it over several lines)', syntax: false };
        if (script.slice(0, prefix.length) !== prefix || script.slice(-suffix.length) !== suffix)
            return { reason: 'the page is not one function', syntax: false };
        try {
            OriginalFunction(script.slice(prefix.length, -suffix.length));
        } catch (error) {
            return { reason: toText(error) + hintFor(error), syntax: true, line: error.lineNumber };
        }
        return null;
    }

    guardArrays();
    guardRegExp();
    guardProxy();
    guardFunctionConstructors();

    const names = ownKeys(global);
    const known = new Set(names);
    const writable = harden();
    pinGlobals(names, writable);
    const prototype = getPrototypeOf(global);

    // Writes every remembered value back, changed or not: a write that fails
    // (the page made the member read-only) throws here, in strict code.
    function restoreValues() {
        let clean = true;
        for (let i = 0; i < writable.length; i += 3) {
            try {
                writable[i][writable[i + 1]] = writable[i + 2];
            } catch (failed) {
                clean = false;
            }
        }
        return clean;
    }

    function restoreGlobals() {
        let clean = true;
        if (!same(getPrototypeOf(global), prototype))
            clean = setPrototypeOf(global, prototype);
        const keys = ownKeys(global);
        if (keys.length !== names.length) {
            for (let i = 0; i < keys.length; ++i)
                if (!known.has(keys[i]))
                    clean = deleteProperty(global, keys[i]) && clean;
        }
        return clean && isExtensible(global);
    }

    const runtime = {
        checkPage,
        // True when no trace of the last page is left; false when the
        // engine should not run another.
        restore() {
            exec(emptyPattern, '');
            mapClear(proxyDepths);
            const valuesClean = restoreValues();
            return restoreGlobals() && valuesClean;
        },
        run(page) {
            try {
                page();
                return undefined;
            } catch (error) {
                return { thrown: error };
            }
        },
        // A compiled page's function is shared by all its requests: it and
        // what hangs on it are frozen (the built-ins they lead to already are).
        harden(page) {
            const queue = [page];
            while (queue.length > 0) {
                const item = queue.pop();
                if (!isObject(item) || item === global || !isExtensible(item))
                    continue;
                freeze(item);
                queue.push(getPrototypeOf(item));
                const keys = ownKeys(item);
                for (let i = 0; i < keys.length; ++i) {
                    const property = describe(item, keys[i]);
                    queue.push(property.value, property.get, property.set);
                }
            }
        },
    };
    return freeze(runtime);
})(this)
