#include "server/host/pages/engine/ScriptContext.h"

#include <QFile>
#include <QTextStream>

#include <algorithm>

namespace ov {

namespace {

using namespace Qt::StringLiterals;

QString resourceText(const QString& name)
{
    QFile file(name);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

} // namespace

ScriptContext::ScriptContext(const QStringList& pageGlobals, StatementStop::Flag& statements)
    : bridge_(engine_), watchdog_(engine_, statements)
{
    QJSEngine::setObjectOwnership(&literals_, QJSEngine::CppOwnership);
    QJSEngine::setObjectOwnership(&refusal_, QJSEngine::CppOwnership);
    const QJSValue literalFunction = engine_.evaluate(u"(function (writer) { return function (n) { writer.write(n); }; })"_s);
    QJSValue global = engine_.globalObject();
    global.setProperty(u"__ovLiteral"_s, literalFunction.call({engine_.newQObject(&literals_)}));
    global.setProperty(u"ref"_s, bridge_.refFunction());
    // The objects of a request are globals from the start, so that a run
    // changes their values only: taking globals away and adding them again
    // costs the engine far more than the page itself.
    for (const QString& name : pageGlobals)
        global.setProperty(name, QJSValue());
    // The runtime takes it and removes it from the globals.
    const QJSValue refuseFunction = engine_.evaluate(u"(function (refusal) { return function (why) { refusal.refuse(String(why), String(new Error().stack)); }; })"_s);
    global.setProperty(u"__ovRefuse"_s, refuseFunction.call({engine_.newQObject(&refusal_)}));
    runtime_ = engine_.evaluate(resourceText(u":/pages/PageRuntime.js"_s), u"runtime"_s);
    if (runtime_.isError())
        QTextStream(stderr) << "OV Server: the page runtime did not start: " << runtime_.toString() << Qt::endl;
}

QJSValue ScriptContext::compile(const QString& script, const QString& fileName)
{
    const QJSValue problem = runtime_.property(u"checkPage"_s).call({script});
    if (problem.isError())
        return problem;
    if (problem.isObject()) {
        const QString reason = problem.property(u"reason"_s).toString();
        if (problem.property(u"syntax"_s).toBool())
            return syntaxError(script, fileName, reason, problem.property(u"line"_s).toInt());
        return engine_.newErrorObject(QJSValue::RangeError, reason);
    }
    QJSValue function = engine_.evaluate(script, fileName);
    if (!function.isError())
        runtime_.property(u"harden"_s).call({function});
    return function;
}

// Where a page that is not one function goes wrong, found by an engine of
// its own that compiles the page's body as a class method behind a throw:
// the throw comes first, so nothing of the page runs, and after a method's
// closing brace only another member may follow, so a text that closes the
// body early fails at its line (a parenthesis, a comma, a statement). The
// lines are those of the script. A method body is strict code: the line
// found is where the page first breaks the stricter rules, at the latest
// where it closes its function. A fault the engine finds only when it makes
// the function (an assignment to a call) passes that check, as the method is
// compiled when it first runs: such a fault is at the line `reasonLine`, the
// one the engine named when the check of the page found it.
QJSValue ScriptContext::syntaxError(const QString& script, const QString& fileName, const QString& reason,
                                    int reasonLine)
{
    static const QString opening = u"(function () {"_s;
    static const QString closing = u"})"_s;
    QJSEngine scratch;
    const QString body = script.mid(opening.size(), script.size() - opening.size() - closing.size());
    const QJSValue found = scratch.evaluate(u"throw 0; class Page { run() {"_s + body + u"} }"_s, fileName);
    const bool located = found.isError() && found.property(u"lineNumber"_s).toInt() > 0;
    QJSValue error = engine_.newErrorObject(QJSValue::SyntaxError,
                                            located ? found.property(u"message"_s).toString() : reason);
    error.setProperty(u"lineNumber"_s, located ? found.property(u"lineNumber"_s).toInt() : std::max(reasonLine, 1));
    return error;
}

QJSValue ScriptContext::run(const QJSValue& page)
{
    return runtime_.property(u"run"_s).call({page});
}

bool ScriptContext::restore()
{
    const QJSValue clean = runtime_.property(u"restore"_s).call();
    return clean.isBool() && clean.toBool();
}

} // namespace ov
