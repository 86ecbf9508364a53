#pragma once

struct sqlite3;

namespace ov::TextFolding {

// lower(), upper() and LIKE on a connection, knowing the case of every letter
// as the server's id matching does (StoredName): "jür%" finds "JÜRGEN", and
// lower('ΣΊΣΥΦΟΣ') is 'σίσυφοσ'. They live on the connection only, never in
// the file's schema, so another program writing the file sees its own.
// LIKE keeps its forms: % any run of characters, _ one character, ESCAPE
// one character that makes the next one plain; a NULL gives NULL.
// True when all were registered.
bool install(sqlite3* db);

} // namespace ov::TextFolding
