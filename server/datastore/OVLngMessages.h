#pragma once

#include "common/automation/KeyedCollection.h"
#include "common/automation/MemberTable.h"
#include "server/datastore/OVdb.h"
#include "server/datastore/TextCollection.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace ov {

// The translated texts of the web pages, held in memory so that a page gets a
// message without a database read.
//
// The main set holds the texts of every language under "K" + language id +
// message number run together (English and 1008 give KEnglish1008); callers
// of Add, Item and Remove leave out the "K". AllMessages holds the texts of
// one language under "K" + message number, and is nothing until a page loads
// a language into it. Keys ignore case; a key keeps the first text added.
class OVLngMessages : public Dispatchable<OVLngMessages> {
public:
    explicit OVLngMessages(OVdbPtr database) : database_(std::move(database)) {}

    // Null until PopulateAllMessagesFromDatabase has run.
    TextCollectionPtr AllMessages() const { return allMessages_; }
    void Add(const QString& ID, const QString& lngMessage);
    // The empty text when the key is not held.
    QString Item(const QString& vntIndexKey) const;
    std::int32_t Count() const { return messages_.count(); }
    // A key that is not held changes nothing.
    void Remove(const QString& vntIndexKey);
    std::vector<QString> NewEnum() const { return messages_.snapshot(); }

    void PopulateFromDatabase();
    void PopulateAllMessagesFromDatabase(const QString& lngID);

    static const MemberTable<OVLngMessages>& members();

private:
    static QString keyOf(const QString& id);

    OVdbPtr database_;
    KeyedCollection<QString> messages_;
    TextCollectionPtr allMessages_;
};

using OVLngMessagesPtr = std::shared_ptr<OVLngMessages>;

} // namespace ov
