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
    // What a member does to the rows of a recordset (the native RowCursor::Role).
    const NoRole = 0, AtEnd = 1, Next = 2, ColumnValue = 3, Columns = 4, Reads = 5;
    // The engine looks a global name up through every scope around its use at
    // each run, and `undefined` is one: the code below says `void 0`, and the
    // globals its busy paths use are read once here.
    const DateClass = Date, isInteger = Number.isInteger;
    // The engine's own Proxy, read before the page runtime guards the global
    // one: the guard keeps each proxy a page makes in a table it searches one
    // by one, and the objects handed to a page (one or more a statement) would
    // make every later one dearer. Each of these is one level deep over a
    // function of its own.
    const ProxyClass = Proxy;
    const Float64ArrayClass = Float64Array, Int32ArrayClass = Int32Array;
    // Read once: a method read off the native object is a new function each time.
    const invoke = bridge.invoke;
    const describe = bridge.describe;
    const typeName = bridge.typeName;
    const rowsAhead = bridge.rowsAhead;
    const moveToRow = bridge.moveToRow;
    const memberNames = bridge.memberNames;
    const ownDescriptor = Reflect.getOwnPropertyDescriptor;
    // Never handed to a page, nor written: it needs no freezing (a frozen
    // array is slow to read in this engine).
    const noArguments = [];
    const iteratorKey = Symbol.iterator, primitiveKey = Symbol.toPrimitive;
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
    // A table by name: the engine's Map searches its keys one by one.
    const table = () => Object.create(null);

    // Reading ahead. A recordset's rows are fetched in batches while the page
    // reads them and moves forward (a batch is good until the page calls
    // something that may change the recordset: `era` counts such calls); the
    // row the page reached is handed back before any call that may look at
    // it. No server object keeps a recordset it was given, so a call of any
    // other object with plain arguments neither sees nor changes one.
    let readAhead = true;
    let era = 0;
    const FirstRows = 16, FewestRows = 2, MostRows = 4096;
    // A recordset's first reads and moves are asked of the recordset itself:
    // most statements of a page are read once or twice (a count, a key, a
    // write's empty answer), and reading ahead would cost them a batch and a
    // cursor each. From the third on, it is read ahead: a loop over rows
    // then pays two calls into the server more than before, once.
    const ColdReads = 2;
    // How a batch's column crosses (the native RowBatch::Kind).
    const Numbers = 0, Dates = 1, Texts = 2, Values = 3;
    const Unserved = Symbol('unserved');
    const unserved = () => Unserved;
    let cursors = table();       // handle -> its cursor (cursorOf); a page makes one per recordset
    const moved = [];            // the cursors moved here since the last call

    // Whether a batch's names are those of the batch before it, in order.
    function sameNames(known, names) {
        if (known === null || known.length !== names.length)
            return false;
        for (let i = 0; i < names.length; ++i)
            if (known[i] !== names[i])
                return false;
        return true;
    }

    // One per recordset: what was read ahead of it, kept in the variables of
    // its functions (the engine reads those much quicker than properties).
    // They are arrow functions: a function written with `function` gets a
    // prototype object of its own, made for every recordset.
    function makeCursor(handle) {
        let batchEra = -1;       // when the rows below were read
        let positions = null;    // where each stands in the recordset; null when its reads are not plain then
        let count = 0, width = 0;
        let kinds = null, cells = null, texts = null; // per column: its kind, its cells, and its distinct texts
        let named = null;        // lower-case name -> the first column of that name in any case
        let spelled = null;      // each name as the statement spells it -> the same
        let lastSpellings = null; // the names the two above were made of
        let row = 0;             // the page's row among them
        let movedHere = false;
        let lookupEra = -1;      // when the fields and collection below were handed out
        let collection, byName, byNumber;
        let self;

        // Whether the rows read ahead hold the page's row. A new batch is
        // taken here, and its names made into tables only when they are not
        // the last batch's. Fewer rows next time when a call cut the last batch short.
        const current = () => {
            if (batchEra !== era) {
                const wanted = positions === null ? FirstRows : Math.min(MostRows, Math.max(FewestRows, 4 * (row + 1)));
                const batch = readAhead ? rowsAhead(handle, wanted) : null;
                batchEra = era;
                row = 0;
                if (batch === null) {
                    positions = null;
                } else {
                    const columns = batch[1], spellings = batch[3];
                    kinds = batch[2];
                    positions = new Int32ArrayClass(batch[0]);
                    count = positions.length;
                    width = spellings.length;
                    cells = new Array(width);
                    texts = new Array(width);
                    for (let i = 0; i < width; ++i) {
                        const kind = kinds[i];
                        if (kind === Texts) {
                            texts[i] = columns[i][0];
                            cells[i] = new Int32ArrayClass(columns[i][1]);
                        } else {
                            cells[i] = kind === Values ? columns[i] : new Float64ArrayClass(columns[i]);
                        }
                    }
                    if (!sameNames(lastSpellings, spellings)) {
                        named = table();
                        spelled = table();
                        const names = new Array(width);
                        for (let i = 0; i < width; ++i) {
                            names[i] = spellings[i].toLowerCase();
                            if (named[names[i]] === void 0)
                                named[names[i]] = i;
                        }
                        for (let i = 0; i < width; ++i)
                            spelled[spellings[i]] = named[names[i]];
                        lastSpellings = spellings;
                    }
                }
            }
            return positions !== null;
        };

        // A column named (any case) or numbered as the recordset finds it; -1 for none here.
        const columnOf = key => {
            if (typeof key === 'string') {
                const column = spelled[key];
                if (column !== void 0)
                    return column;
                const lower = named[key.toLowerCase()];
                return lower === void 0 ? -1 : lower;
            }
            return typeof key === 'number' && isInteger(key) && key >= 0 && key < width ? key : -1;
        };

        // Numbers and dates hold NaN for null; texts -1.
        const cell = at => {
            if (at < 0 || at >= width)
                return Unserved;
            const kind = kinds[at], found = cells[at][row];
            if (kind === Values)
                return found;
            if (kind === Texts)
                return found < 0 ? null : texts[at][found];
            if (found !== found)
                return null;
            return kind === Dates ? new DateClass(found) : found;
        };

        // The last row's move goes to the recordset, which tells the end.
        const next = () => {
            if (!current() || row + 1 >= count)
                return Unserved;
            ++row;
            if (!movedHere) {
                movedHere = true;
                moved.push(self);
            }
            return void 0;
        };

        self = {
            // What a member with the role answers without arguments, and with
            // one (a key), as a function made once per member: the busy paths
            // call it without asking the role again. Each answers a read or
            // move from the rows read ahead, or a field or the collection
            // (asked of the recordset itself) handed out before in this era,
            // or Unserved. It tests the batch and the lookups itself: a call
            // less is a good part of a read's cost in this engine. column: the
            // caller's own field, -1 for none.
            servingNone(role, column, caller) {
                if (role === ColumnValue)
                    return () => (batchEra === era ? positions !== null : current()) ? cell(column) : Unserved;
                if (role === AtEnd)
                    return () => (batchEra === era ? positions !== null : current()) ? false : Unserved;
                if (role === Next)
                    return next;
                if (role === Columns && caller === handle)
                    return () => readAhead && lookupEra === era && collection !== void 0 ? collection : Unserved;
                return unserved;
            },
            servingOne(role) {
                if (role === ColumnValue)
                    return key => key !== void 0 && (batchEra === era ? positions !== null : current())
                        ? cell(columnOf(key)) : Unserved;
                if (role === Columns)
                    return key => {
                        if (!readAhead || lookupEra !== era)
                            return Unserved;
                        const found = typeof key === 'string' ? byName[key] : typeof key === 'number' ? byNumber[key] : void 0;
                        return found === void 0 ? Unserved : found;
                    };
                return unserved;
            },
            remember(args, found, caller) {
                if (lookupEra !== era) {
                    lookupEra = era;
                    collection = void 0;
                    byName = table();
                    byNumber = table();
                }
                if (typeof found !== 'function')
                    return;
                if (args.length === 0 && caller === handle)
                    collection = found;
                else if (args.length === 1 && typeof args[0] === 'string')
                    byName[args[0]] = found;
                else if (args.length === 1 && typeof args[0] === 'number')
                    byNumber[args[0]] = found;
            },
            // Hands the page's row back to the recordset.
            settle() {
                moveToRow(handle, positions[row]);
                movedHere = false;
            },
        };
        return self;
    }

    // A recordset's cursor: cold (its reads go to the recordset) for its
    // first ColdReads reads, then live (makeCursor, made then).
    function cursorOf(handle) {
        let cursor = cursors[handle];
        if (cursor === void 0) {
            cursor = { handle, cold: ColdReads, live: null };
            cursors[handle] = cursor;
        }
        return cursor;
    }

    // The live cursor, or null while it is cold: each ask counts as a read.
    function liveCursor(cursor) {
        if (cursor.live !== null)
            return cursor.live;
        if (cursor.cold > 0) {
            --cursor.cold;
            return null;
        }
        cursor.live = makeCursor(cursor.handle);
        return cursor.live;
    }

    function settle() {
        for (let i = 0; i < moved.length; ++i)
            moved[i].settle();
        moved.length = 0;
    }

    // The same as a served member answers, asked once, on the slower paths.
    function serve(handler, role, args) {
        const cursor = liveCursor(handler.cursor);
        if (cursor === null)
            return Unserved;
        if (args.length === 0)
            return cursor.servingNone(role, handler.column, handler.handle)();
        return args.length === 1 ? cursor.servingOne(role)(args[0]) : Unserved;
    }

    // Only a live cursor keeps what was handed out.
    function remember(handler, args, found) {
        const cursor = handler.cursor.live;
        if (cursor !== null)
            cursor.remember(args, found, handler.handle);
    }

    // What a call may do to recordsets: nothing, look at where one stands, or change one.
    const Nothing = 0, Looks = 1, Changes = 2;

    function effectOf(handler, role, plain) {
        if (role === Columns)
            return Nothing;
        if (handler.cursor === null)
            return plain ? Nothing : Changes;
        return role === AtEnd || role === ColumnValue || role === Reads ? Looks : Changes;
    }

    function native(handle, name, kind, list, count, effect) {
        if (effect === Nothing)
            return invoke(handle, name, kind, list, count);
        settle();
        if (effect === Looks)
            return invoke(handle, name, kind, list, count);
        ++era;
        const result = invoke(handle, name, kind, list, count);
        ++era;
        return result;
    }
    const functionKeys = new Set(Object.getOwnPropertyNames(Function.prototype));

    const NoMember = 438, NoMemberText = "Object doesn't support this property or method";
    // The text of 438 names the member as the page wrote it, and its object's class.
    function noMemberText(handle, key) {
        return NoMemberText + ": '" + typeName(handle) + '.' + key + "'";
    }
    // The engine answers a call of a member whose read failed with a TypeError
    // that names the failure in its text ("Property 'X' of object Error: <the
    // failure's text> is not a function") and drops its number: such an error
    // reads the number and description of the failure it names.
    function noMemberNumbers() {
        const notCallable = ' is not a function';
        function named(error) {
            const message = String(error.message);
            const at = message.indexOf(NoMemberText);
            if (at < 0)
                return void 0;
            const end = message.endsWith(notCallable) ? message.length - notCallable.length : message.length;
            return message.slice(at, end);
        }
        const own = (error, key, value) =>
            Object.defineProperty(error, key, { value, writable: true, enumerable: true, configurable: true });
        Object.defineProperty(TypeError.prototype, 'number', {
            get() { return named(this) === void 0 ? void 0 : NoMember; },
            set(value) { own(this, 'number', value); },
        });
        Object.defineProperty(TypeError.prototype, 'description',
                              { get() { return named(this); }, set(value) { own(this, 'description', value); } });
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
        if (value === null || value === void 0)
            return [0, value];
        const type = typeof value;
        if (type !== 'object' && type !== 'function')
            return [0, value];
        if (topLevel && value instanceof Holder)
            return [4, encode(value.value, false)];
        const handle = handleOf(value);
        if (handle !== void 0)
            return [1, handle];
        const matrix = value[matrixKey];
        if (matrix !== void 0)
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
        if (value === null || value === void 0)
            return true;
        const type = typeof value;
        return (type !== 'object' && type !== 'function') || value instanceof Date;
    }

    // Plain arguments (numbers, texts, dates, ...) travel as they are; only a
    // list holding others is copied, with each of them tagged (encode). The
    // native side leaves what the callee wrote to a by-reference argument in
    // that argument's place of the list.
    function call(handler, name, kind, args, role) {
        const count = args.length;
        let list = args;
        for (let i = 0; i < count; ++i) {
            if (isPlain(args[i]))
                continue;
            if (list === args)
                list = args.slice();
            list[i] = encode(args[i], true);
        }
        const effect = effectOf(handler, role, list === args);
        const result = native(handler.handle, name, kind, list, count, effect);
        if (result instanceof Failed)
            throw automationError(result.number, result.description);
        if (list !== args)
            for (let i = 0; i < count; ++i)
                if (args[i] instanceof Holder)
                    args[i].value = list[i];
        return result;
    }

    function primitive(value, handle) {
        if (value === null || value === void 0)
            return '';
        if (value instanceof Date)
            return value.toString();
        if (typeof value === 'object' || typeof value === 'function')
            return '[object ' + typeName(handle) + ']';
        return value;
    }

    // A call of a member whose role is known: answered here when it can be.
    function callAs(handler, name, role, kind, args) {
        if (role === NoRole || handler.cursor === null)
            return call(handler, name, kind, args, NoRole);
        const value = serve(handler, role, args);
        return value !== Unserved ? value : callUnserved(handler, name, role, kind, args);
    }

    // The call of a member with a role that could not be answered here.
    function callUnserved(handler, name, role, kind, args) {
        const result = call(handler, name, kind, args, role);
        if (role === Columns)
            remember(handler, args, result);
        return result;
    }

    // The text or number of an object: its default member read without arguments.
    function defaultValue(handler) {
        const handle = handler.handle;
        const role = roleOf(handler, '');
        if (role === ColumnValue) {
            const value = serve(handler, role, noArguments);
            if (value !== Unserved)
                return primitive(value, handle);
        }
        const effect = effectOf(handler, role === NoRole ? Reads : role, true);
        const result = native(handle, '', PropertyGet, noArguments, 0, effect);
        return result instanceof Failed ? '[object ' + typeName(handle) + ']' : primitive(result, handle);
    }

    // The traps make no functions themselves: a function that does needs a
    // context of its own from the engine's heap at every call.
    function memberPrimitive(handler) {
        return () => primitive(callAs(handler.owner, handler.name, handler.role, MethodOrGet, noArguments),
                               handler.owner.handle);
    }

    // A member read as a function: calling it calls the member; reading a
    // property of it reads that property of what the member gives without arguments.
    // The traps are shared by every member: each proxy's own handler holds only
    // its owner, name and role, so that a call costs the engine no new functions
    // (a recordset's members that read ahead are functions of their own over it).
    const memberTraps = {
        apply(target, self, args) {
            return callAs(this.owner, this.name, this.role, MethodOrGet, args);
        },
        get(target, key) {
            const owner = this.owner, name = this.name, role = this.role;
            if (key === primitiveKey)
                return memberPrimitive(this);
            if (typeof key !== 'string' || functionKeys.has(key))
                return Reflect.get(target, key);
            return callAs(owner, name, role, MethodOrGet, noArguments)[key];
        },
        set(target, key, value) {
            callAs(this.owner, this.name, this.role, MethodOrGet, noArguments)[key] = value;
            return true;
        },
    };
    Object.freeze(memberTraps);

    // owner: the handler of the object whose member it is. A member of a
    // recordset or its parts that reads ahead is a function of its own over
    // the proxy (served).
    function member(owner, name, role) {
        const handler = Object.create(memberTraps);
        handler.owner = owner;
        handler.name = name;
        handler.role = role;
        const proxy = new ProxyClass(function () {}, handler);
        return role !== NoRole && owner.cursor !== null ? served(servedCall(owner, name, role), proxy) : proxy;
    }

    function items(handler) {
        const list = call(handler, '_NewEnum', Method, noArguments, NoRole);
        return (Array.isArray(list) ? list : [])[Symbol.iterator]();
    }

    // What reading the member `key` of an object of the class gives, and the
    // role it plays for a recordset (use + 4 * role), asked of the native
    // side the first time only.
    function useOf(members, handle, key) {
        let use = members[key];
        if (use === void 0) {
            use = describe(handle, key);
            if (use < 0) // the object is gone: its call fails as such
                return Undeclared;
            members[key] = use;
        }
        return use;
    }

    function roleOf(handler, key) {
        return handler.cursor === null ? NoRole : useOf(handler.classMembers, handler.handle, key) >> 2;
    }

    // The member as a function, made once per object and member.
    function memberOf(handler, key, role) {
        let members = handler.members;
        if (members === void 0)
            members = handler.members = table();
        let found = members[key];
        if (found === void 0) {
            found = member(handler, key, role);
            members[key] = found;
        }
        return found;
    }

    function iteratorOf(handler) {
        return () => items(handler);
    }

    function primitiveOf(handler) {
        return () => defaultValue(handler);
    }

    // The traps of every object's proxy; its handler holds its handle, the
    // members of its class, and its members read as functions.
    const objectTraps = {
        get(target, key, receiver) {
            const handle = this.handle;
            if (key === handleKey)
                return handle;
            if (key === iteratorKey)
                return iteratorOf(this);
            if (key === primitiveKey)
                return primitiveOf(this);
            if (typeof key !== 'string')
                return void 0;
            const described = useOf(this.classMembers, handle, key);
            const use = described & 3, role = this.cursor === null ? NoRole : described >> 2;
            if (receiver === this.served && isServedRole(role))
                addServedMembers(this);
            // A member the class lacks fails where it is read. Called, as
            // obj.Missing(), the engine reports it as a TypeError of its own,
            // which carries the number through noMemberNumbers.
            if (use === Absent)
                throw automationError(NoMember, noMemberText(handle, key));
            if (use === Callable)
                return memberOf(this, key, role);
            if (role !== NoRole) {
                const value = serve(this, role, noArguments);
                if (value !== Unserved)
                    return value;
            }
            const result = native(handle, key, PropertyGet, noArguments, 0, effectOf(this, role, true));
            if (!(result instanceof Failed)) {
                if (role === Columns)
                    remember(this, noArguments, result);
                return result;
            }
            if (wantsCall.indexOf(result.number) >= 0)
                return memberOf(this, key, role);
            throw automationError(result.number, result.description);
        },
        set(target, key, value) {
            if (typeof key !== 'string')
                return false;
            const isObject = value !== null && (typeof value === 'object' || typeof value === 'function');
            call(this, key, isObject && handleOf(value) !== void 0 ? PropertySet : PropertyLet, [value], NoRole);
            return true;
        },
        apply(target, self, args) {
            return callAs(this, '', roleOf(this, ''), MethodOrGet, args);
        },
        // `"Amount" in bill`: the members of the object's class, as a read finds
        // them. The target's own fixed properties stay, as the engine demands.
        has(target, key) {
            if (typeof key === 'string' && (useOf(this.classMembers, this.handle, key) & 3) !== Absent)
                return true;
            const own = ownDescriptor(target, key);
            return own !== void 0 && !own.configurable;
        },
    };
    Object.freeze(objectTraps);

    // cursor: the handle of the recordset the object is or belongs to, -1
    // for none; column: the field it stands for, -1 for none.
    function wrap(handle, className, cursor, column) {
        let classMembers = classes.get(className);
        if (classMembers === void 0) {
            classMembers = table();
            classes.set(className, classMembers);
        }
        const handler = Object.create(objectTraps);
        handler.handle = handle;
        handler.classMembers = classMembers;
        handler.cursor = readAhead && cursor >= 0 ? cursorOf(cursor) : null;
        handler.column = column;
        handler.members = void 0;
        handler.served = null;
        if (handler.cursor === null)
            return new ProxyClass(function () {}, handler);
        handler.className = className;
        handler.served = served(servedCall(handler, '', void 0), new ProxyClass(function () {}, handler));
        return handler.served;
    }

    // A call of the member `name` of the object the handler holds; role
    // undefined: the default member's, asked on the first call. It takes its
    // arguments one by one: a function that takes them as a list makes the
    // engine build one at every call. No member that reads ahead takes more
    // than one, and undefined ones at the end count as not given. What it
    // answers here it learns once its cursor is live; a call before that is
    // one of the cursor's cold reads.
    function servedCall(handler, name, role) {
        const cursor = handler.cursor;
        let none, one;
        return (a, b, c, d, e, f, g, h) => {
            if (b === void 0 && c === void 0 && d === void 0 && e === void 0 && f === void 0 && g === void 0
                && h === void 0) {
                if (none === void 0) {
                    const live = liveCursor(cursor);
                    if (live !== null) {
                        if (role === void 0)
                            role = roleOf(handler, name);
                        none = live.servingNone(role, handler.column, handler.handle);
                        one = live.servingOne(role);
                    }
                }
                if (none !== void 0) {
                    const value = a === void 0 ? none() : one(a);
                    if (value !== Unserved)
                        return value;
                }
            }
            if (role === void 0)
                role = roleOf(handler, name);
            return callUnserved(handler, name, role, MethodOrGet, listOf(a, b, c, d, e, f, g, h));
        };
    }

    function listOf(a, b, c, d, e, f, g, h) {
        const list = [a, b, c, d, e, f, g, h];
        let count = list.length;
        while (count > 0 && list[count - 1] === void 0)
            --count;
        list.length = count;
        return list;
    }

    // A recordset, its fields and a field are each a function of their own
    // (their default member) over the usual proxy. The members that read
    // ahead, as the class spells them, become properties of their own at the
    // first read of one of them through the proxy (addServedMembers): the
    // engine reads and calls those far quicker than it runs a proxy's traps,
    // and a statement whose recordset is only called, or not read at all,
    // makes none of them. Any other member, or another spelling, reaches the proxy.
    function served(f, proxy) {
        delete f.length;
        delete f.name;
        Object.setPrototypeOf(f, proxy);
        return f;
    }

    function isServedRole(role) {
        return role === AtEnd || role === Next || role === ColumnValue || role === Columns;
    }

    // Per class name, its members that read ahead: [name, use, role].
    const servedMembers = table();

    function servedMembersOf(handler, className) {
        let found = servedMembers[className];
        if (found === void 0) {
            found = [];
            const names = memberNames(handler.handle);
            for (let i = 0; i < names.length; ++i) {
                const described = useOf(handler.classMembers, handler.handle, names[i]);
                const role = described >> 2;
                if (isServedRole(role))
                    found.push([names[i], described & 3, role]);
            }
            servedMembers[className] = found;
        }
        return found;
    }

    // Each member's read is a function of the object's own (a read at every
    // row must not look its object up); its setter, seldom called, is shared.
    // Once per object: the handler no longer names it.
    function addServedMembers(handler) {
        const self = handler.served;
        handler.served = null;
        const found = servedMembersOf(handler, handler.className);
        for (let i = 0; i < found.length; ++i) {
            // By index: a destructuring runs the engine's iterator, an object a step.
            const member = found[i], name = member[0], role = member[2];
            Object.defineProperty(self, name, {
                get: member[1] === Callable ? servedMember(handler, name, role) : servedValue(handler, name, role),
                set: servedSetter(name),
            });
        }
    }

    // A set of such a member is the set of the proxy the object stands on.
    const setters = table();

    function servedSetter(name) {
        let set = setters[name];
        if (set === void 0) {
            set = function (value) {
                Reflect.set(Object.getPrototypeOf(this), name, value);
            };
            setters[name] = set;
        }
        return set;
    }

    // A member to call, made on its first read.
    function servedMember(handler, name, role) {
        let found;
        return () => found === void 0 ? (found = memberOf(handler, name, role)) : found;
    }

    // Its answer here is learnt once the cursor is live; until then the
    // object's trap asks the recordset (and counts the cold read).
    function servedValue(handler, name, role) {
        let serve;
        return () => {
            if (serve === void 0 && handler.cursor.live !== null)
                serve = handler.cursor.live.servingNone(role, handler.column, handler.handle);
            const value = serve === void 0 ? Unserved : serve();
            return value !== Unserved ? value : objectTraps.get.call(handler, void 0, name);
        };
    }

    // After a page: its recordsets are gone.
    function forget() {
        cursors = table();
        moved.length = 0;
        ++era;
    }

    function setReadAhead(on) {
        readAhead = on;
        ++era;
    }

    // A two-dimensional array; bounds is [[lower1, upper1], [lower2, upper2]] and
    // items are stored with the first index varying fastest.
    function matrix(bounds, itemList) {
        function dimension(d) {
            const bound = bounds[d - 1];
            if (bound === void 0)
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
            lbound(d) { return dimension(d === void 0 ? 1 : d)[0]; },
            ubound(d) { return dimension(d === void 0 ? 1 : d)[1]; },
        };
        return Object.freeze(shape);
    }

    function ref(value) {
        return new Holder(value);
    }

    return { wrap, matrix, ref, encodeItem, failed, forget, setReadAhead };
})
