#pragma once

#include <QString>

namespace pugi {
class xml_document;
class xml_node;
}

namespace ov {

class OVdb;
struct CatalogueSection;
struct CatalogueTopic;

// Writes a catalogue reply of the central server into the site's tables, in
// one transaction: a reply cut short by a crash leaves the catalogue as it was.
// Each master element replaces the stored row of its ID together with the
// detail rows that name that ID, so that a catalogue downloaded again holds
// the reply's rows once; then every detail element adds a row. A missing
// element or a value that does not convert leaves its column as a new row has
// it; a row the store refuses is skipped; the import always runs to its end.
class CatalogueImport {
public:
    explicit CatalogueImport(OVdb& db) : db_(db) {}

    // True when the reply's document has content, its last section went
    // through without a fault and the change was kept.
    bool apply(const CatalogueTopic& topic, const pugi::xml_document& document);

private:
    // True once the engine has undone the change under way.
    bool changeLost() const;
    void replaceMaster(const CatalogueTopic& topic, const pugi::xml_node& element);
    void deleteRows(const char* table, const char* column, const QString& id);
    // False when a value was missing or did not convert, or the store refused the row.
    bool addRows(const CatalogueSection& section, const pugi::xml_node& document);
    bool addRow(const CatalogueSection& section, const pugi::xml_node& element);

    OVdb& db_;
};

} // namespace ov
