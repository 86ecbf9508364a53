#include "server/sync/CatalogueImport.h"

#include "common/automation/Conversions.h"
#include "server/datastore/OVdb.h"
#include "server/datastore/Recordset.h"
#include "server/datastore/Transaction.h"
#include "server/sync/CatalogueTopic.h"
#include "server/sync/SynchText.h"
#include "server/sync/XmlNodeText.h"

#include <pugixml.hpp>
#include <sqlite3.h>

#include <optional>

namespace ov {

namespace {

using namespace Qt::StringLiterals;

std::optional<Variant> converted(const QString& text, CatalogueConversion conversion)
{
    const auto wrap = [](const auto& value) {
        return value ? std::optional<Variant>(Variant(*value)) : std::nullopt;
    };
    switch (conversion) {
    case CatalogueConversion::Text: return Variant(text);
    case CatalogueConversion::Integer: return wrap(wholeNumber32(text));
    case CatalogueConversion::Short: return wrap(wholeNumber16(text));
    case CatalogueConversion::Flag: return wrap(toBoolean(Variant(text)));
    case CatalogueConversion::Real: return wrap(toDouble(Variant(text)));
    case CatalogueConversion::Date: return wrap(toDate(Variant(text)));
    }
    return std::nullopt;
}

pugi::xpath_node_set elementsNamed(const pugi::xml_node& document, const char* name)
{
    return document.select_nodes((u"//"_s + QLatin1String(name)).toUtf8().constData());
}

} // namespace

bool CatalogueImport::apply(const CatalogueTopic& topic, const pugi::xml_document& document)
{
    if (!document.first_child())
        return false;
    Transaction change(*db_.cnn);
    if (!change.isActive())
        return false;
    for (const pugi::xpath_node& found : elementsNamed(document, topic.master.element))
        if (!changeLost())
            replaceMaster(topic, found.node());
    // Only the last section's faults count: the earlier ones are each forgotten
    // when the next section starts.
    bool lastSectionClean = true;
    for (const CatalogueSection& section : topic.details)
        lastSectionClean = addRows(section, document);
    return !changeLost() && change.commit() && lastSectionClean;
}

bool CatalogueImport::changeLost() const
{
    // The engine undoes a whole transaction on some faults (a full disk, a
    // statement that rolls back): what follows would then be kept row by row.
    return sqlite3_get_autocommit(db_.cnn->handle()) != 0;
}

void CatalogueImport::replaceMaster(const CatalogueTopic& topic, const pugi::xml_node& element)
{
    const pugi::xml_node id = element.child(topic.master.fields.front().element);
    if (id) {
        const QString key = textOf(id);
        deleteRows(topic.master.table, topic.master.fields.front().column, key);
        for (const CatalogueSection& section : topic.details)
            deleteRows(section.table, section.ownerColumn, key);
    }
    addRow(topic.master, element);
}

void CatalogueImport::deleteRows(const char* table, const char* column, const QString& id)
{
    // Table and column come from the topic's own description, never from the reply.
    (void)db_.deleteCatalogueRows(Column(table), Column(column), id);
}

bool CatalogueImport::addRows(const CatalogueSection& section, const pugi::xml_node& document)
{
    bool clean = true;
    for (const pugi::xpath_node& found : elementsNamed(document, section.element))
        clean = !changeLost() && addRow(section, found.node()) && clean;
    return clean;
}

bool CatalogueImport::addRow(const CatalogueSection& section, const pugi::xml_node& element)
{
    const Expected<RecordsetPtr> table = db_.catalogueRowsToAdd(Column(section.table));
    if (!table || !(*table)->addNew())
        return false;
    const RecordsetPtr& rows = *table;
    bool complete = true;
    for (const CatalogueField& field : section.fields) {
        const pugi::xml_node child = element.child(field.element);
        const std::optional<Variant> value = child ? converted(textOf(child), field.conversion) : std::nullopt;
        if (value)
            complete = rows->setValue(QString::fromLatin1(field.column), *value) && complete;
        else
            complete = false;
    }
    if (rows->update())
        return complete;
    rows->cancelUpdate();
    return false;
}

} // namespace ov
