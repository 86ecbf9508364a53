#pragma once

#include <QtGlobal>

#include <functional>
#include <utility>

namespace ov {

// The whole seconds that have passed and are not yet ticked. After a pause a
// message is handled at the time it came, before the seconds since then are
// made up: a logon among them starts at the resume and skips those seconds,
// which its customer could not use. None until the timers say.
class SecondsOwed {
public:
    qint64 count() const { return source_ ? source_() : 0; }
    void setSource(std::function<qint64()> source) { source_ = std::move(source); }

private:
    std::function<qint64()> source_;
};

} // namespace ov
