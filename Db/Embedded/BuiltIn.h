#pragma once

// The embedded database's own procedures, cursor, SQL functions and the tables that no
// data-access class owns. Each unit of this folder covers one area (as the procedures' callers
// are grouped) and installs its stand-ins with one line:
//
//   namespace { void install() { mmdb::db::registerProcedure("MMS2AddMedia", addMedia); } }
//   MMDB_EMBEDDED_PROCEDURES(install)
//
// Installers run whenever a database is opened (Platform/DB/StandIns.h), so every fresh
// database has the shipped stand-ins, whatever a program or test replaced before.

#include "Platform/DB/StandIns.h"

namespace mmdb::embedded {

struct InstallerRegistration {
    explicit InstallerRegistration(db::BuiltInInstaller install) { db::addBuiltInInstaller(install); }
};

}  // namespace mmdb::embedded

#define MMDB_EMBEDDED_CONCAT_(a, b) a##b
#define MMDB_EMBEDDED_CONCAT(a, b) MMDB_EMBEDDED_CONCAT_(a, b)
#define MMDB_EMBEDDED_PROCEDURES(install)                                                    \
    namespace {                                                                              \
    const ::mmdb::embedded::InstallerRegistration MMDB_EMBEDDED_CONCAT(installer_, __LINE__){ \
        install};                                                                            \
    }
