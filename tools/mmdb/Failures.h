#pragma once

// How the tool reports a failure: the cause the library knows, said where the user sees it.
//
//   if (const int rc = embedded::createSchema(); rc != 0)
//       return reportFailure("schema create", "cannot create the schema in " + databaseDescription() + " " +
//                                                 failureCause(rc));

#include <string>

namespace mmdb::tool {

// Why a call of the table layer answered `returnCode`, as "(return code N): <text>": the
// library's text (the database's message, or why no connection could be made) and, for the
// embedded database's files, which folder or file is missing or cannot be written.
std::string failureCause(int returnCode);

// What keeps the open embedded database's files from being opened and written by this user (the
// folder or file, and why), or empty.
std::string databaseFilesProblem();

// Writes "mmdb <command>: <text>" to standard error (and to the settings' log file, when they
// name one) and answers the tool's exit status for a failure, 1.
int reportFailure(const char* command, const std::string& text);

}  // namespace mmdb::tool
