#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

namespace ov::test {

// A copy of the fixture web root in a fresh folder, with a secret file beside
// it (outside the root) and a link inside the root that points at the secret.
// The fixture folder is OV_WEB_FIXTURES, which the target using it defines.
class WebRootFixture {
public:
    static constexpr const char* Secret = "SECRET-OUTSIDE-THE-ROOT";

    WebRootFixture()
    {
        QDir().mkpath(root());
        copyTree(QStringLiteral(OV_WEB_FIXTURES), root());
        writeFile(dir_.filePath(QStringLiteral("ov2004.conf")), Secret);
        writeFile(dir_.filePath(QStringLiteral("ov2004.mdb")), Secret);
        QFile::link(dir_.filePath(QStringLiteral("ov2004.conf")), root() + QStringLiteral("/link.html"));
    }

    QString root() const { return dir_.filePath(QStringLiteral("html")); }

    static void copyTree(const QString& from, const QString& to)
    {
        QDirIterator files(from, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            const QString target = to + file.mid(from.size());
            QDir().mkpath(QFileInfo(target).path());
            QFile::copy(file, target);
        }
    }

    static void writeFile(const QString& path, const QByteArray& content)
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
    }

private:
    QTemporaryDir dir_;
};

} // namespace ov::test
