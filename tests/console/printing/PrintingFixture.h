#pragma once
// A fresh program folder with the test hook's printers, both settings windows
// unloaded and the font dialog answered by the test.
#include "common/settings/RegistryModule.h"
#include "common/settings/SettingsFile.h"
#include "console/printing/ConsoleFontChooser.h"
#include "console/printing/ConsolePrinters.h"
#include "console/printing/PrintSettingsWindows.h"
#include "console/printing/frmReceipt.h"
#include "console/app/ConsoleTestHooks.h"
#include "tests/support/QtPrinting.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WebTestSupport.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QProcess>

#include <gtest/gtest.h>

#include <deque>

namespace ov::console::test {

using namespace Qt::StringLiterals;

class AnsweringFontDialog : public FontDialog {
public:
    std::deque<std::optional<FontDialogChoice>> answers;

    std::optional<FontDialogChoice> run(QWidget*, const FontDialogStart&) override
    {
        auto answer = answers.empty() ? std::nullopt : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return answer;
    }
};

class PrintingFixture : public ::testing::Test {
protected:
    ov::test::TempFolder folder;
    AnsweringFontDialog fonts;

    void SetUp() override
    {
        ov::test::useWebApplication();
        qputenv(ConsoleTestHooks::EnvironmentName, "1");
        usePrinters("Desk,Tickets,Kitchen");
        consoleFontChooser().setDialog(fonts);
    }
    void TearDown() override
    {
        PrintSettingsWindows::destroyAll();
        ConsolePrinters::forget();
        static SystemFontDialog system;
        consoleFontChooser().setDialog(system);
        qunsetenv(ConsoleTestHooks::EnvironmentName);
        qunsetenv(ConsolePrinters::PrintersVariable);
    }

    static void usePrinters(const char* names)
    {
        qputenv(ConsolePrinters::PrintersVariable, names);
        ConsolePrinters::forget();
    }
    static void store(const QString& section, const QString& name, const QString& value)
    {
        RegistryModule::SaveRegSetting(section, name, value);
    }
    std::optional<QString> stored(const QString& section, const QString& name) const
    {
        return SettingsFile(folder.file(QString::fromLatin1(SettingsFile::FileName))).read(section, name);
    }
    // The names of the values stored under a section, in the file's order.
    QStringList storedNames(const QString& section) const
    {
        QFile file(folder.file(QString::fromLatin1(SettingsFile::FileName)));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList names;
        bool inSection = false;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
            if (line.startsWith(u'['))
                inSection = line.compare(u'[' + section + u']', Qt::CaseInsensitive) == 0;
            else if (inSection && line.contains(u'='))
                names << line.left(line.indexOf(u'='));
        }
        return names;
    }
    // The printed documents, oldest first.
    QStringList printed() const
    {
        QDir dir(folder.file(u"printed"_s));
        QStringList names = dir.entryList({u"*.pdf"_s}, QDir::Files);
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
            return a.section(u'-', 0, 0).toInt() < b.section(u'-', 0, 0).toInt();
        });
        return names;
    }
    // A poppler tool's output for a printed document.
    QString pdfTool(const char* tool, const QString& document, QStringList options = {}) const
    {
        QProcess process;
        options << folder.file(u"printed/"_s + document);
        if (QString::fromLatin1(tool) == u"pdftotext"_s)
            options << u"-"_s;
        process.start(QString::fromLatin1(tool), options);
        process.waitForFinished(30000);
        return QString::fromUtf8(process.readAllStandardOutput());
    }
    // A text box of the loaded receipt window.
    static QLineEdit* receiptBox(const QString& name)
    {
        return PrintSettingsWindows::receipt().findChild<QLineEdit*>(name);
    }
    QString text(const QString& document) const { return pdfTool("pdftotext", document, {u"-layout"_s}); }
};

} // namespace ov::console::test
