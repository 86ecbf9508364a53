#include "server/host/pages/ScriptContext.h"

#include <QFile>
#include <QTextStream>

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
    const QJSValue literalFunction = engine_.evaluate(u"(function (writer) { return function (n) { writer.write(n); }; })"_s);
    QJSValue global = engine_.globalObject();
    global.setProperty(u"__ovLiteral"_s, literalFunction.call({engine_.newQObject(&literals_)}));
    global.setProperty(u"ref"_s, bridge_.refFunction());
    // The objects of a request are globals from the start, so that a run
    // changes their values only: taking globals away and adding them again
    // costs the engine far more than the page itself.
    for (const QString& name : pageGlobals)
        global.setProperty(name, QJSValue());
    runtime_ = engine_.evaluate(resourceText(u":/pages/PageRuntime.js"_s), u"runtime"_s);
    if (runtime_.isError())
        QTextStream(stderr) << "OV Server: the page runtime did not start: " << runtime_.toString() << Qt::endl;
}

QJSValue ScriptContext::compile(const QString& script, const QString& fileName)
{
    QJSValue function = engine_.evaluate(script, fileName);
    if (!function.isError())
        runtime_.property(u"harden"_s).call({function});
    return function;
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
