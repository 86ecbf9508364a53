#pragma once

#include "common/automation/KeyedCollection.h"
#include "common/automation/MemberTable.h"
#include "server/datastore/OVWebEncoding.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace ov {

// The character encodings that the machine can handle, for the web pages,
// keyed by display name (any case) and in the order they were added.
class OVWebEncodings : public Dispatchable<OVWebEncodings> {
public:
    // Makes a record of the four values and adds it under sKey, or without a
    // key when sKey is empty. A key held already adds nothing; the new record
    // is returned in every case.
    OVWebEncodingPtr Add(const QString& Name, std::int32_t CodePage, const QString& Charset, std::int32_t vbCharset,
                         const QString& sKey = {});
    // By key (text) or position from 1 (number); null when there is none.
    OVWebEncodingPtr Item(const Variant& vntIndexKey) const;
    std::int32_t Count() const { return encodings_.count(); }
    // False when no record is held under that key or at that position.
    bool Remove(const Variant& vntIndexKey);
    std::vector<OVWebEncodingPtr> NewEnum() const { return encodings_.snapshot(); }

    static const MemberTable<OVWebEncodings>& members();

private:
    KeyedCollection<OVWebEncodingPtr> encodings_;
};

using OVWebEncodingsPtr = std::shared_ptr<OVWebEncodings>;

} // namespace ov
