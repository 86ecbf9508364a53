#pragma once

#include "console/pagereaders/PageReader.h"

#include <cstdint>

namespace ov::console {

// Reads the text of a message form ("MessageText", "ovOptions").
class ovMessage : public PageReader<ovMessage> {
public:
    static const MemberTable<ovMessage>& members();
    static const ReaderLayout& layout();

    QString Message;
};

} // namespace ov::console
