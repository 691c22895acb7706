#pragma once

// Hides the values of secret columns in an SQL text before it goes to a log line. A column is
// secret when its name contains "password" or "key" in any letter case (UserPassword,
// client_password, HwEncKey). Each literal given to such a column is written as '***':
//   - comparisons and assignments:  Password = 'x', N'x', -5, 'a' + 'b', IN ('a', 'b'),
//     LIKE, and the mirrored form 'x' = Password;
//   - INSERT INTO t (a, Password, c) VALUES (1, 'x', 3): the values in the secret positions.
// Works on tokens, so a quote inside a value never ends the redaction early, and an
// unterminated literal is hidden to the end of the text.
//
//   log(mmdb::db::sql::redactSecrets(sql));
//
// Pure function; thread-safe.

#include <string>
#include <string_view>

namespace mmdb::db::sql {

std::string redactSecrets(std::string_view sql);

// True when a column of this name holds a secret.
bool isSecretColumnName(std::string_view name);

}  // namespace mmdb::db::sql
