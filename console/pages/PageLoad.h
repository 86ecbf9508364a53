#pragma once

#include <QUrl>
#include <QWebEngineHttpRequest>

namespace ov::console {

// One top-level load that a window hands to its web engine.
struct PageLoad {
    enum class Kind {
        Page,     // a page of the server
        WaitPage, // a document the window writes with the wait text
        Blank,    // a document the window writes with nothing in it
    };

    Kind kind = Kind::Page;
    QWebEngineHttpRequest request; // a page's request
    bool noHistory = false;        // the history forgets the pages before once the page has loaded
    quint64 mark = 0;              // the number written into a document the window writes
    int handedBefore = 0;          // the times the engine dropped it before its request left

    bool writesDocument() const { return kind == Kind::WaitPage || kind == Kind::Blank; }
};

// Whether two addresses name the same page: scheme, host, port and path. The
// engine writes a query (and a path's escapes) in a form of its own, so the
// query is left out; a page of the window is told apart by its path.
bool sameAddress(const QUrl& one, const QUrl& other);

} // namespace ov::console
