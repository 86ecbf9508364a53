#include "server/sync/ReplyDocument.h"

#include <pugixml.hpp>

namespace ov {

namespace {

bool hasDocumentType(const pugi::xml_document& document)
{
    for (const pugi::xml_node node : document.children())
        if (node.type() == pugi::node_doctype)
            return true;
    return false;
}

} // namespace

std::optional<QString> ReplyDocument::load(const QString& text, pugi::xml_document& document)
{
    const QByteArray bytes = text.toUtf8();
    // The declaration is kept only to be found: it is refused, never followed.
    const pugi::xml_parse_result parsed = document.load_buffer(
        bytes.constData(), static_cast<size_t>(bytes.size()), pugi::parse_default | pugi::parse_doctype,
        pugi::encoding_utf8);
    if (!parsed) {
        document.reset();
        return std::nullopt;
    }
    if (hasDocumentType(document)) {
        document.reset();
        return QStringLiteral("the reply carries a document type declaration");
    }
    return std::nullopt;
}

} // namespace ov
