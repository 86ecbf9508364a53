#pragma once

#include <QString>

namespace ov::test {

// A file this process may read but not write, in a folder it may write: the
// file is mounted read-only on itself (as a read-only mount of a settings file
// leaves it), or, where this process may not mount, given mode 0440, which
// holds for any user but root. Let go when it ends.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(QString path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // Whether the file really refuses this process's writes (the test skips otherwise).
    bool readOnly() const;

private:
    QString path_;
    bool mounted_ = false;
};

} // namespace ov::test
