/*
 * Turns the bridge script's JSON body into a PageSnapshot, keeping the order of both arrays.
 * Missing or wrongly typed fields become empty strings or false, and array entries that are not
 * objects are skipped, so parsing has no failure result.
 */
#include "console/pages/PageSnapshot.h"

#include <QJsonArray>

namespace ov::console {
namespace {

constexpr qsizetype maxChainLength = 102;

ElementSnapshot elementFrom(const QJsonObject& object)
{
    ElementSnapshot element;
    element.id = object.value(QStringLiteral("id")).toString();
    for (const QJsonValue& pair : object.value(QStringLiteral("attributes")).toArray()) {
        const QJsonArray nameAndValue = pair.toArray();
        // A pair needs exactly two items and a string name; a value that is no string is kept as
        // empty.
        if (nameAndValue.size() == 2 && nameAndValue.at(0).isString())
            element.attributes.append({nameAndValue.at(0).toString(), nameAndValue.at(1).toString()});
    }
    return element;
}

ControlSnapshot controlFrom(const QJsonObject& object)
{
    return {object.value(QStringLiteral("id")).toString(), object.value(QStringLiteral("name")).toString(),
            object.value(QStringLiteral("value")).toString(), object.value(QStringLiteral("checked")).toBool()};
}

} // namespace

PageSnapshot PageSnapshot::fromJson(const QJsonObject& body)
{
    PageSnapshot snapshot;
    for (const QJsonValue& value : body.value(QStringLiteral("chain")).toArray()) {
        // Counts kept entries only: a skipped non-object uses up none of the 102.
        if (snapshot.chain.size() == maxChainLength)
            break;
        if (value.isObject())
            snapshot.chain.append(elementFrom(value.toObject()));
    }
    for (const QJsonValue& value : body.value(QStringLiteral("controls")).toArray()) {
        if (value.isObject())
            snapshot.controls.append(controlFrom(value.toObject()));
    }
    return snapshot;
}

} // namespace ov::console
