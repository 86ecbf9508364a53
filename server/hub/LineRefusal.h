#pragma once

#include "common/automation/Variant.h"
#include "server/datastore/StoreError.h"
#include "server/hub/BillSettlement.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace ov {

// Why a money member of the hub refused: the code and text it hands back in
// its ErrorCode and ErrorStatus arguments.
struct LineRefusal {
    static constexpr std::int16_t InvalidArgument = 5;
    static constexpr std::int16_t NotEnoughCredit = 1016;
    // Nothing was written: an unknown service, bill, line or workstation, a
    // closed bill, or a store that refused the change.
    static constexpr std::int16_t NotStored = BillSettlement::NotStored;

    std::int16_t code = 0;
    QString text;

    static LineRefusal invalidArgument() { return {InvalidArgument, QStringLiteral("Invalid procedure call or argument")}; }
    static LineRefusal notEnoughCredit() { return {NotEnoughCredit, QStringLiteral("Not enough credit or payment!")}; }
    static LineRefusal notStored(const QString& why) { return {NotStored, why}; }
    // A write the store refused: an amount out of range is the caller's own
    // error and comes back as it is (6 and its text); any other is NotStored.
    static LineRefusal notStored(const Failure& why)
    {
        if (why.code == StoreErrors::Overflow)
            return {StoreErrors::Overflow, why.description};
        return notStored(why.toString());
    }

    // Writes the code (16-bit) and the text into the caller's arguments, where given.
    void reportTo(Variant* ErrorCode, Variant* ErrorStatus) const
    {
        if (ErrorCode)
            *ErrorCode = Variant(code);
        if (ErrorStatus)
            *ErrorStatus = Variant(text);
    }
};

// No refusal: the member did what it was asked.
using LineOutcome = std::optional<LineRefusal>;

} // namespace ov
