#pragma once

#include <QString>

namespace ov {

// What a failed call reports, in the form a late-bound caller reads it: the
// automation error number, where it came from and a text. Every fallible call
// gives it back inside an Expected; a late-bound member hands it on unchanged
// through DispatchResult::failure.
struct Failure {
    int code = 0;
    QString source;
    QString description;

    bool isSet() const { return code != 0; }
    void clear() { *this = Failure{}; }
    // "description (source, code)" for logs and message texts.
    QString toString() const;
};

} // namespace ov
