#pragma once

#include <QString>

#include <optional>

namespace pugi {
class xml_document;
}

namespace ov {

// A reply of the central server as a document. A text that is not XML leaves
// the document empty. A reply that carries a document type declaration is
// refused whole as malformed: the server expands no entity and reads no
// outside file, so its entity references would otherwise be stored as text.
class ReplyDocument {
public:
    // Loads the text (a leading byte order mark aside, UTF-8 whatever its
    // declaration says: the text has already been read in its encoding).
    // nullopt when loaded or not XML; otherwise why the reply is refused, and
    // the document is left empty.
    static std::optional<QString> load(const QString& text, pugi::xml_document& document);
};

} // namespace ov
