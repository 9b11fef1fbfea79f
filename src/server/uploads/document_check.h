// The document an upload or operation updates by its key must exist: an update of an unknown
// key would answer true while writing nothing, or write rows that belong to no document.
#pragma once

#include <string>
#include <string_view>

namespace db {
class Connection;
}

namespace server::uploads {

// Whether a row of `table` has `column` equal to `key` (bound, never placed in the text).
// `table` and `column` are the caller's own identifiers.
bool DocumentExists(db::Connection& connection, std::string_view table, std::string_view column,
                    const std::string& key);

// Throws std::runtime_error(`message`) unless DocumentExists(): inside the upload frame the call
// rolls back and logs "Erro: <message>".
void RequireDocument(db::Connection& connection, std::string_view table, std::string_view column,
                     const std::string& key, const std::string& message);

}  // namespace server::uploads
