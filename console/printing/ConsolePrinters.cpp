#include "console/printing/ConsolePrinters.h"

#include "common/settings/ProgramFolder.h"
#include "console/app/ConsoleTestHooks.h"

#include <QDir>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

#include <optional>

namespace ov::console {

using namespace Qt::StringLiterals;

namespace {

std::optional<QString>& chosenPrinter()
{
    static std::optional<QString> chosen;
    return chosen;
}

bool printsToFiles()
{
    return ConsoleTestHooks::enabled();
}

QStringList hookPrinters()
{
    return qEnvironmentVariable(ConsolePrinters::PrintersVariable).split(u',', Qt::SkipEmptyParts);
}

QString defaultPrinter()
{
    if (printsToFiles())
        return hookPrinters().value(0);
    return QPrinterInfo::defaultPrinterName();
}

// printed/<sequence>-<printer>.pdf, the sequence one past the documents already there.
QString nextDocumentPath(const QString& printerName)
{
    QDir folder(ProgramFolder::file(u"printed"_s));
    folder.mkpath(u"."_s);
    const qsizetype sequence = folder.entryList({u"*.pdf"_s}, QDir::Files).size() + 1;
    QString safeName = printerName;
    safeName.replace(QRegularExpression(u"[^A-Za-z0-9._-]"_s), u"_"_s);
    return folder.filePath(u"%1-%2.pdf"_s.arg(sequence).arg(safeName));
}

} // namespace

const QFont& SectionFonts::of(PrintSection section) const
{
    switch (section) {
    case PrintSection::Header: return header;
    case PrintSection::Footer: return footer;
    case PrintSection::Details: break;
    }
    return details;
}

QStringList ConsolePrinters::installed()
{
    if (printsToFiles())
        return hookPrinters();
    return QPrinterInfo::availablePrinterNames();
}

QString ConsolePrinters::current()
{
    return chosenPrinter().value_or(defaultPrinter());
}

void ConsolePrinters::select(const QString& deviceName)
{
    for (const QString& name : installed()) {
        if (name == deviceName)
            chosenPrinter() = name;
    }
}

void ConsolePrinters::forget()
{
    chosenPrinter().reset();
}

void ConsolePrinters::print(const PrintDocument& document, const SectionFonts& fonts)
{
    const QString printerName = current();
    if (printerName.isEmpty())
        return;
    QPrinter printer(QPrinter::HighResolution);
    if (printsToFiles()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(nextDocumentPath(printerName));
    } else {
        printer.setPrinterName(printerName);
    }
    paint(printer, document, fonts);
}

void ConsolePrinters::paint(QPrinter& printer, const PrintDocument& document, const SectionFonts& fonts)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    const qreal pageHeight = printer.pageRect(QPrinter::DevicePixel).height();
    qreal top = 0;
    for (const PrintLine& line : document) {
        const QFont& font = fonts.of(line.section);
        painter.setFont(font);
        const QFontMetricsF metrics(painter.font(), &printer);
        if (top > 0 && top + metrics.lineSpacing() > pageHeight) {
            printer.newPage();
            top = 0;
        }
        painter.drawText(QPointF(0, top + metrics.ascent()), line.text);
        top += metrics.lineSpacing();
    }
    painter.end();
}

} // namespace ov::console
