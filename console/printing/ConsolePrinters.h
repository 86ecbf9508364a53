#pragma once

#include "console/printing/PrintDocument.h"

#include <QFont>
#include <QStringList>

class QPrinter;

namespace ov::console {

// The font of each section of a printed document.
struct SectionFonts {
    QFont header, details, footer;
    const QFont& of(PrintSection section) const;
};

// The console's printers: the installed ones, and the current one, which is
// the system default at start and afterwards the one a printing last chose.
// Receipts and tickets share it.
//
// With OVMANAGER_TEST_HOOKS=1 the installed printers are the comma-separated
// names of OVMANAGER_TEST_PRINTERS (the first is the default) and every
// document goes as PDF to printed/<sequence>-<printer>.pdf in the program folder.
class ConsolePrinters {
public:
    static constexpr const char* PrintersVariable = "OVMANAGER_TEST_PRINTERS";

    static QStringList installed();
    static QString current();
    // The installed printer of exactly that name becomes the current one; with
    // none of that name the current printer stays.
    static void select(const QString& deviceName);
    // One document on the current printer; a document that cannot be started is dropped.
    static void print(const PrintDocument& document, const SectionFonts& fonts);
    // Draws the lines page by page: a line that does not fit goes on a new page.
    static void paint(QPrinter& printer, const PrintDocument& document, const SectionFonts& fonts);
    // Back to the default printer (a new run).
    static void forget();
};

} // namespace ov::console
