#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

class QHostInfo;

namespace ov {

// The addresses of the central server that option CentralServerNameOrIPaddress
// names, resolved ahead of time: at start, whenever the option's text is seen
// to change, and every ten minutes. A pull is taken only from one of them.
class CentralServerAddress : public QObject {
    Q_OBJECT
public:
    using OptionText = std::function<QString()>;

    static constexpr int RefreshMs = 10 * 60 * 1000;

    explicit CentralServerAddress(OptionText optionText, QObject* parent = nullptr);

    void start();
    // True when `remote` is an address of the configured central server as
    // last resolved; a changed option starts a new resolution and is refused until it is in.
    bool accepts(const QHostAddress& remote);

private:
    void resolve();
    void resolved(const QHostInfo& info);

    OptionText optionText_;
    QString resolvedText_;
    QList<QHostAddress> addresses_;
    QTimer refresh_;
    int lookupId_ = -1;
};

} // namespace ov
