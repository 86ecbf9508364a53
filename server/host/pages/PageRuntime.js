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
        // True when no trace of the last page is left; false when the
        // engine should not run another.
        restore() {
            exec(emptyPattern, '');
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
