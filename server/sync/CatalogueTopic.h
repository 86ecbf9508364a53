#pragma once

#include <QString>

#include <span>

namespace ov {

class OVdb;
class Recordset;

// How the text of a reply element becomes a column's value. A text that does
// not convert leaves the column as the table gives it to a new row.
enum class CatalogueConversion {
    Text,    // unchanged
    Integer, // 32-bit whole number, a fraction rounded half to even
    Short,   // 16-bit whole number, likewise
    Flag,    // "True"/"False" in any case, or a number where non-zero is true
    Real,    // double
    Date,    // date and time in the regional form
};

struct CatalogueField {
    const char* element;
    const char* column;
    CatalogueConversion conversion;
};

// The rows of one kind of element of a catalogue reply: elements of that name
// anywhere in the document, each one new row of the table. `ownerColumn` is
// the column of a detail row that names its master row's ID.
struct CatalogueSection {
    const char* element;
    const char* table;
    const char* ownerColumn;
    std::span<const CatalogueField> fields;
};

// One catalogue the site downloads from the central server: the topic of its
// URL, the root of its request, its master rows (replaced by their ID, which
// is the first field) and its detail rows (added), section after section.
// Only the customer groups report a failed download.
struct CatalogueTopic {
    const char* topic;
    const char* requestRoot;
    CatalogueSection master;
    std::span<const CatalogueSection> details;
    bool reportsFailure = false;
};

// The seven topics in the order of the class's members.
enum class CatalogueKind { PriceLists, SecurityProfiles, CustomerGroups, AdProfiles, Languages, WorkstationGroups, Services };
constexpr int CatalogueKinds = 7;

const CatalogueTopic& catalogueTopic(CatalogueKind kind);

} // namespace ov
