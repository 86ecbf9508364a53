#pragma once

#include <QString>

#include <vector>

namespace ov::console {

// Which text box's font a printed line takes. The lines before the first
// section of a document are printed in the details font.
enum class PrintSection { Header, Details, Footer };

struct PrintLine {
    PrintSection section;
    QString text;
    bool operator==(const PrintLine&) const = default;
};

using PrintDocument = std::vector<PrintLine>;

} // namespace ov::console
