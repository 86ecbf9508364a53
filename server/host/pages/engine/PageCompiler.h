#pragma once

#include "common/automation/Expected.h"
#include "server/host/pages/engine/CompiledPage.h"

#include <QString>

namespace ov {

// Turns a page into one JavaScript function expression:
//
//   literal text            written as it stands
//   <% code %>              run
//   <%= expression %>       written through Response.Write
//   <%@ Language=... %>     JavaScript or JScript; any other language fails
//   <!--#include file="x"-->      x relative to the including file's folder
//   <!--#include virtual="/x"-->  x relative to the root
//
// An include is taken when its real path (links followed, ".." taken) lies
// inside the root; any other fails with the reason. The page and its
// includes are read from the root down without following a link out of it
// (FolderFile). An include that
// reaches a file already being included fails.
class PageCompiler {
public:
    // The number of a page that cannot be compiled: the script engines' "Syntax error".
    static constexpr int CompileError = 1002;

    explicit PageCompiler(const QString& root);

    // The compiled page, or why it cannot be compiled.
    Expected<CompiledPage> compile(const QString& pagePath) const;

    // The real path of an include target inside the root, or why it is refused.
    Expected<QString, QString> resolveInclude(const QString& includingFile, const QString& kind,
                                              const QString& target) const;

    const QString& root() const { return root_; }

private:
    QString root_; // canonical
};

} // namespace ov
