#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <utility>

namespace ov::console {

// One element of a page as the bridge script saw it: its id (empty when it has
// none) and its attributes as the page wrote them, names in the page's case.
struct ElementSnapshot {
    QString id;
    QList<std::pair<QString, QString>> attributes;
};

// One form control of the page's document (input, select, textarea).
struct ControlSnapshot {
    QString id;
    QString name;
    QString value;
    bool checked = false;
};

// What the page readers work on: the element an event started at followed by
// its ancestors up to the root element (at most 102 entries; empty when the
// start was no element), and every form control of the document in document
// order.
struct PageSnapshot {
    QList<ElementSnapshot> chain;
    QList<ControlSnapshot> controls;

    // The bridge script's message body:
    // {"chain":[{"id":"..","attributes":[["name","value"],..]},..],
    //  "controls":[{"id":"..","name":"..","value":"..","checked":false},..]}
    // Anything malformed is left out rather than guessed at.
    static PageSnapshot fromJson(const QJsonObject& body);
};

} // namespace ov::console
