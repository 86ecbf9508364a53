#pragma once

#include <QObject>
#include <QStringList>

namespace ov {

class PageResponse;

// Writes a running page's literal text by number: the script calls
// __ovLiteral(n) for each stretch of text between its script blocks.
class LiteralWriter : public QObject {
    Q_OBJECT
public:
    void begin(const QStringList* literals, PageResponse* response);
    void finish();

    Q_INVOKABLE void write(int number);

private:
    const QStringList* literals_ = nullptr;
    PageResponse* response_ = nullptr;
};

} // namespace ov
