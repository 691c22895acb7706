#pragma once

// A prepared statement of a connection (Connection.h), checked out for one run. Small enough to
// live inside the binding that runs it, so opening a selection allocates nothing.

#include <memory>

namespace mmdb::db {

class BackendStatement;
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

    BackendStatement* get() const { return stmt_; }
    BackendStatement* operator->() const { return stmt_; }
    class Connection* owner() const { return owner_; }  // the connection it was leased from
    explicit operator bool() const { return stmt_ != nullptr; }
    void release();

private:
    friend class Connection;
    class Connection* owner_ = nullptr;
    BackendStatement* stmt_ = nullptr;
    CachedStatement* cached_ = nullptr;  // its cache entry; null for a statement prepared for one use
    std::unique_ptr<BackendStatement> oneUse_;  // a statement prepared for this use alone
};

}  // namespace mmdb::db
