#pragma once

#include <QString>
#include <QTemporaryDir>

namespace ov::test {

// A fresh program folder for one test, removed afterwards; it becomes the
// process's program folder while the object lives.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();

    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QString previous_;
};

} // namespace ov::test
