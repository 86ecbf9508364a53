// Evaluated once per engine, not in strict mode, so that "this" is the global
// object. Keeps the globals as they are now and puts them back after each
// page, and runs a page telling its own thrown value from an interruption.
(function (global) {
    const names = Object.getOwnPropertyNames(global);
    const saved = Object.create(null);
    for (const name of names)
        saved[name] = global[name];
    return {
        restoreGlobals() {
            // What a page adds to the global object by assignment is enumerable.
            for (const name of Object.keys(global))
                if (!(name in saved))
                    delete global[name];
            for (const name of names)
                if (global[name] !== saved[name])
                    try { global[name] = saved[name]; } catch (ignored) { }
        },
        run(page) {
            try {
                page();
                return undefined;
            } catch (error) {
                return { thrown: error };
            }
        },
    };
})(this)
