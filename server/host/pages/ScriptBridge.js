// The script side of the automation bridge. Evaluated once per engine with
// the native bridge; returns the functions the native side calls.
(function (bridge) {
    'use strict';
    const Method = 1, PropertyGet = 2, PropertyLet = 4, PropertySet = 8, MethodOrGet = 3;
    // What a member read as obj.Name is, as the native side tells it once per
    // class (the members of a class are fixed): a value read without
    // arguments, something to call (a method, a property that takes a key),
    // no member at all, or not declared (then read, and called when the read
    // asks for arguments).
    const Undeclared = 0, Value = 1, Callable = 2, Absent = 3;
    // A property get of an undeclared member that fails with one of these
    // wants arguments (a missing or unknown key) or is no property at all.
    const wantsCall = [5, 438, 449, 450, 3265];
    // Read once: a method read off the native object is a new function each time.
    const invoke = bridge.invoke;
    const describe = bridge.describe;
    const typeName = bridge.typeName;
    const noArguments = Object.freeze([]);
    // Per class name, what each member name read is.
    const classes = new Map();
    // Private keys: a script can neither read nor forge them.
    const handleKey = Symbol('handle');
    const matrixKey = Symbol('matrix');
    class Holder {
        constructor(value) { this.value = value; }
    }
    // Shared by the pages of all requests: no page may leave anything on it.
    Object.freeze(Holder.prototype);
    Object.freeze(Holder);
    // What the native side answers for a call that failed; any other answer is
    // the call's value. A page never holds one.
    class Failed {
        constructor(number, description) {
            this.number = number;
            this.description = description;
        }
    }
    const handleOf = value => value[handleKey];
    const functionKeys = new Set(Object.getOwnPropertyNames(Function.prototype));

    const NoMember = 438, NoMemberText = "Object doesn't support this property or method";
    // The engine answers a call of a member whose read failed with a TypeError
    // that names the failure in its text and drops its number: such an error
    // reads the number and description of the failure it names.
    function noMemberNumbers() {
        const names = (error, own) => String(error.message).indexOf(NoMemberText) >= 0 ? own : undefined;
        const own = (error, key, value) =>
            Object.defineProperty(error, key, { value, writable: true, enumerable: true, configurable: true });
        Object.defineProperty(TypeError.prototype, 'number',
                              { get() { return names(this, NoMember); }, set(value) { own(this, 'number', value); } });
        Object.defineProperty(TypeError.prototype, 'description',
                              { get() { return names(this, NoMemberText); }, set(value) { own(this, 'description', value); } });
    }
    noMemberNumbers();

    function automationError(number, description) {
        const error = new Error(description);
        error.number = number;
        error.description = description;
        return error;
    }

    // Arguments travel tagged: [0, plain], [1, object], [2, items], [3, bounds, items],
    // [4, by-reference value], [5] for a value that has no automation form.
    // The items of a list or matrix travel as they are: the native side reads
    // plain items itself and asks encodeItem for the others, so that a long
    // list of numbers costs no script call per item.
    function encode(value, topLevel) {
        if (value === null || value === undefined)
            return [0, value];
        const type = typeof value;
        if (type !== 'object' && type !== 'function')
            return [0, value];
        if (topLevel && value instanceof Holder)
            return [4, encode(value.value, false)];
        const handle = handleOf(value);
        if (handle !== undefined)
            return [1, handle];
        const matrix = value[matrixKey];
        if (matrix !== undefined)
            return [3, matrix.bounds, matrix.items];
        if (value instanceof Date)
            return [0, value];
        if (Array.isArray(value))
            return [2, value];
        if (ArrayBuffer.isView(value))
            return [2, Array.from(value)];
        return [5];
    }

    function encodeItem(value) {
        return encode(value, false);
    }

    function failed(number, description) {
        return new Failed(number, description);
    }

    function isPlain(value) {
        if (value === null || value === undefined)
            return true;
        const type = typeof value;
        return (type !== 'object' && type !== 'function') || value instanceof Date;
    }

    // Plain arguments (numbers, texts, dates, ...) travel as they are; only a
    // list holding others is copied, with each of them tagged (encode). The
    // native side leaves what the callee wrote to a by-reference argument in
    // that argument's place of the list.
    function call(handle, name, kind, args) {
        const count = args.length;
        let list = args;
        for (let i = 0; i < count; ++i) {
            if (isPlain(args[i]))
                continue;
            if (list === args)
                list = args.slice();
            list[i] = encode(args[i], true);
        }
        const result = invoke(handle, name, kind, list, count);
        if (result instanceof Failed)
            throw automationError(result.number, result.description);
        if (list !== args)
            for (let i = 0; i < count; ++i)
                if (args[i] instanceof Holder)
                    args[i].value = list[i];
        return result;
    }

    function primitive(value, handle) {
        if (value === null || value === undefined)
            return '';
        if (value instanceof Date)
            return value.toString();
        if (typeof value === 'object' || typeof value === 'function')
            return '[object ' + typeName(handle) + ']';
        return value;
    }

    // The text or number of an object: its default member read without arguments.
    function defaultValue(handle) {
        const result = invoke(handle, '', PropertyGet, noArguments, 0);
        return result instanceof Failed ? '[object ' + typeName(handle) + ']' : primitive(result, handle);
    }

    // A member read as a function: calling it calls the member; reading a
    // property of it reads that property of what the member gives without arguments.
    // The traps are shared by every member: each proxy's own handler holds only
    // its handle and name, so that a call costs the engine no new functions.
    const memberTraps = {
        apply(target, self, args) {
            return call(this.handle, this.name, MethodOrGet, args);
        },
        get(target, key) {
            const handle = this.handle, name = this.name;
            if (key === Symbol.toPrimitive)
                return () => primitive(call(handle, name, MethodOrGet, noArguments), handle);
            if (typeof key !== 'string' || functionKeys.has(key))
                return Reflect.get(target, key);
            return call(handle, name, MethodOrGet, noArguments)[key];
        },
        set(target, key, value) {
            call(this.handle, this.name, MethodOrGet, noArguments)[key] = value;
            return true;
        },
    };
    Object.freeze(memberTraps);

    function member(handle, name) {
        const handler = Object.create(memberTraps);
        handler.handle = handle;
        handler.name = name;
        return new Proxy(function () {}, handler);
    }

    function items(handle) {
        const list = call(handle, '_NewEnum', Method, noArguments);
        return (Array.isArray(list) ? list : [])[Symbol.iterator]();
    }

    // What reading the member `key` of an object of the class gives, asked
    // of the native side the first time only.
    function useOf(members, handle, key) {
        let use = members.get(key);
        if (use === undefined) {
            use = describe(handle, key);
            if (use < 0) // the object is gone: its call fails as such
                return Undeclared;
            members.set(key, use);
        }
        return use;
    }

    // The member as a function, made once per object and member.
    function memberOf(handler, key) {
        let members = handler.members;
        if (members === undefined)
            members = handler.members = new Map();
        let found = members.get(key);
        if (found === undefined) {
            found = member(handler.handle, key);
            members.set(key, found);
        }
        return found;
    }

    // The traps of every object's proxy; its handler holds its handle, the
    // members of its class, and its members read as functions.
    const objectTraps = {
        get(target, key) {
            const handle = this.handle;
            if (key === handleKey)
                return handle;
            if (key === Symbol.iterator)
                return () => items(handle);
            if (key === Symbol.toPrimitive)
                return () => defaultValue(handle);
            if (typeof key !== 'string')
                return undefined;
            const use = useOf(this.classMembers, handle, key);
            // A member the class lacks fails where it is read. Called, as
            // obj.Missing(), the engine reports it as a TypeError of its own,
            // which carries the number through noMemberNumbers.
            if (use === Absent)
                throw automationError(NoMember, NoMemberText);
            if (use === Callable)
                return memberOf(this, key);
            const result = invoke(handle, key, PropertyGet, noArguments, 0);
            if (!(result instanceof Failed))
                return result;
            if (wantsCall.indexOf(result.number) >= 0)
                return memberOf(this, key);
            throw automationError(result.number, result.description);
        },
        set(target, key, value) {
            if (typeof key !== 'string')
                return false;
            const isObject = value !== null && (typeof value === 'object' || typeof value === 'function');
            call(this.handle, key, isObject && handleOf(value) !== undefined ? PropertySet : PropertyLet, [value]);
            return true;
        },
        apply(target, self, args) {
            return call(this.handle, '', MethodOrGet, args);
        },
    };
    Object.freeze(objectTraps);

    function wrap(handle, className) {
        let classMembers = classes.get(className);
        if (classMembers === undefined) {
            classMembers = new Map();
            classes.set(className, classMembers);
        }
        const handler = Object.create(objectTraps);
        handler.handle = handle;
        handler.classMembers = classMembers;
        return new Proxy(function () {}, handler);
    }

    // A two-dimensional array; bounds is [[lower1, upper1], [lower2, upper2]] and
    // items are stored with the first index varying fastest.
    function matrix(bounds, itemList) {
        function dimension(d) {
            const bound = bounds[d - 1];
            if (bound === undefined)
                throw automationError(9, 'Subscript out of range');
            return bound;
        }
        const shape = {
            [matrixKey]: { bounds, items: itemList },
            getItem(i, j) {
                const [first, second] = bounds;
                if (!(i >= first[0] && i <= first[1] && j >= second[0] && j <= second[1]))
                    throw automationError(9, 'Subscript out of range');
                return itemList[(i - first[0]) + (j - second[0]) * (first[1] - first[0] + 1)];
            },
            lbound(d) { return dimension(d === undefined ? 1 : d)[0]; },
            ubound(d) { return dimension(d === undefined ? 1 : d)[1]; },
        };
        return Object.freeze(shape);
    }

    function ref(value) {
        return new Holder(value);
    }

    return { wrap, matrix, ref, encodeItem, failed };
})
