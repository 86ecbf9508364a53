#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace ov {

// Name and value pairs of a query or a urlencoded form body ("a=1&b=x+y"):
// "+" is a space, percent escapes are UTF-8. A name given more than once
// reads as its values joined by ", ".
class FormFields {
public:
    FormFields() = default;
    explicit FormFields(const QByteArray& encoded);

    // Empty when the name is absent; names without regard to case.
    QString value(const QString& name) const;
    bool contains(const QString& name) const;

private:
    QList<QPair<QString, QString>> fields_;
};

} // namespace ov
