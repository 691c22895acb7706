#pragma once

// A prepared statement of a connection (Connection.h), checked out for one run. Small enough to
// live inside the binding that runs it, so opening a selection allocates nothing.

struct sqlite3_stmt;

namespace mmdb::db {

class Connection;
struct CachedStatement;

// A prepared statement checked out of the cache; reset and returned on destruction, so no
// statement keeps a read snapshot open after it is done.
class StatementLease {
public:
    StatementLease() = default;
    StatementLease(StatementLease&& other) noexcept;
    StatementLease& operator=(StatementLease&& other) noexcept;
    ~StatementLease();

    sqlite3_stmt* get() const { return stmt_; }
    class Connection* owner() const { return owner_; }  // the connection it was leased from
    explicit operator bool() const { return stmt_ != nullptr; }
    void release();

private:
    friend class Connection;
    class Connection* owner_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    CachedStatement* cached_ = nullptr;  // its cache entry; null for a statement prepared for one use
    bool turn_ = false;      // a write outside a transaction: holds the writers' turn until reset
};

}  // namespace mmdb::db
