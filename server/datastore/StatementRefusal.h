#pragma once

#include "common/automation/Failure.h"
#include "server/datastore/ProgramFolderFile.h"

#include <QString>

namespace ov {

// The failures of the statements a connection refuses itself
// (StatementAuthorizer): each names the statement by its own word, as the
// statement's text begins, says why and what to do instead.
class StatementRefusal {
public:
    // The first word of a statement's text, in capitals, blanks and comments
    // passed over ("end" gives "END"); empty when it begins with none.
    static QString firstWord(const char* utf8);

    // BEGIN, COMMIT, END, SAVEPOINT, RELEASE, ROLLBACK on a page's connection.
    static Failure transaction(const QString& word);
    // VACUUM on a page's connection, which runs a transaction of its own.
    static Failure vacuum();
    // A pragma that sets or does something, on a page's connection.
    static Failure pragma(const QString& name);
    // CREATE TRIGGER or CREATE TEMP TRIGGER from the data objects.
    static Failure trigger(const QString& words);
    // ATTACH or VACUUM INTO of a file named by `name`, null when the name is
    // no text the check can read; `place` says where a readable name leads.
    static Failure attach(const QString& word, const char* name, ProgramFolderFile::Place place);
};

} // namespace ov
