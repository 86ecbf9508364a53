#pragma once

#include "server/host/pages/engine/LiteralWriter.h"
#include "server/host/pages/engine/PageCache.h"
#include "server/host/pages/engine/PageRefusal.h"
#include "server/host/pages/engine/ScriptBridge.h"
#include "server/host/pages/engine/ScriptWatchdog.h"

#include <QJSEngine>
#include <QStringList>

namespace ov {

// One script engine made ready for pages: the bridge, the literal writer, the
// globals of a request (empty between requests), the built-ins frozen, the
// pages compiled in it and the watchdog over it. Between two pages restore()
// takes away what the first left; an engine it cannot clean is replaced.
class ScriptContext {
public:
    ScriptContext(const QStringList& pageGlobals, StatementStop::Flag& statements);
    ScriptContext(const ScriptContext&) = delete;
    ScriptContext& operator=(const ScriptContext&) = delete;

    QJSEngine& engine() { return engine_; }
    ScriptBridge& bridge() { return bridge_; }
    LiteralWriter& literals() { return literals_; }
    PageCache& cache() { return cache_; }
    ScriptWatchdog& watchdog() { return watchdog_; }
    PageRefusal& refusal() { return refusal_; }

    // A compiled page's function, frozen; an error value when it does not
    // compile, with the script line at fault as its lineNumber. Nothing of
    // the page runs while it is compiled: a text that would close the
    // function it is put in (and so run beside it) is a syntax error.
    QJSValue compile(const QString& script, const QString& fileName);
    // Undefined when the page ran through or was stopped, else {thrown}.
    QJSValue run(const QJSValue& page);
    // False when something of the last page could not be taken away.
    bool restore();

private:
    QJSValue syntaxError(const QString& script, const QString& fileName, const QString& reason, int reasonLine);

    QJSEngine engine_;
    PageRefusal refusal_{engine_};
    ScriptBridge bridge_;
    LiteralWriter literals_;
    QJSValue runtime_;
    PageCache cache_;
    ScriptWatchdog watchdog_;
};

} // namespace ov
