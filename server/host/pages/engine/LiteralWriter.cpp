/*
 * Passes numbered literals to the running page's response; before begin, after finish and for a
 * number out of range, write does nothing.
 */
#include "server/host/pages/engine/LiteralWriter.h"

#include "server/host/pages/engine/PageResponse.h"

namespace ov {

void LiteralWriter::begin(const QStringList* literals, PageResponse* response)
{
    literals_ = literals;
    response_ = response;
}

void LiteralWriter::finish()
{
    begin(nullptr, nullptr);
}

void LiteralWriter::write(int number)
{
    if (!literals_ || !response_ || number < 0 || number >= literals_->size())
        return;
    response_->Write(Variant((*literals_)[number]));
}

} // namespace ov
