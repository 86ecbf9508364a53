#pragma once

#include <QString>
#include <QTemporaryDir>

namespace ov::test {

// A small file system of its own (tmpfs), mounted for one test on a folder of
// its own and let go after it; not mounted where this process may not mount
// one (the test then skips).
class SmallDisk {
public:
    // `size` as mount takes it: "6m".
    explicit SmallDisk(const char* size);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    // Fills it to the last byte, and gives the room back.
    bool fill() const;
    bool unfill() const;

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

} // namespace ov::test
