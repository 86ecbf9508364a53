#pragma once

#include "console/pages/PageSnapshot.h"

#include <QString>

#include <memory>

namespace ov::console {

// What a page dialog asks of its reader: read a snapshot, then tell the
// command and whether a marker was found, and the error a page reports.
class DialogReader {
public:
    virtual ~DialogReader() = default;

    virtual void FindSelected(const PageSnapshot& srcElement) = 0;
    virtual bool ValidObject() const = 0;
    virtual bool ValidCommand() const = 0;
    virtual QString SelectedCommand() const = 0;
    virtual QString ErrorMsg() const = 0;
    virtual QString ErrorID() const = 0;
    // ValidCommand False, SelectedCommand empty, ValidObject False.
    virtual void resetResults() = 0;
};

// A page reader class (the dialogs' is ovWebBrowser) held by a dialog.
template <class Reader>
class ReaderOf : public DialogReader {
public:
    Reader& reader() { return reader_; }

    void FindSelected(const PageSnapshot& srcElement) override { reader_.FindSelected(srcElement); }
    bool ValidObject() const override { return reader_.ValidObject; }
    bool ValidCommand() const override { return reader_.ValidCommand; }
    QString SelectedCommand() const override { return reader_.SelectedCommand; }
    QString ErrorMsg() const override { return reader_.ErrorMsg; }
    QString ErrorID() const override { return reader_.ErrorID; }
    void resetResults() override
    {
        reader_.ValidCommand = false;
        reader_.SelectedCommand.clear();
        reader_.ValidObject = false;
    }

private:
    Reader reader_;
};

} // namespace ov::console
