#pragma once

// The seam through which named locks become the database server's own when the table layer runs
// on a server: services on several machines then share one database, and a lock file of one
// machine would exclude only that machine's processes. The table layer registers the service
// (it knows which back end is in force); this layer asks it on every take and otherwise uses its
// lock files.
//
//     class Service : public mmdb::locks::ServerLockService { ... };
//     static Service service;
//     mmdb::locks::registerServerLockService(&service);

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mmdb::locks {

class ServerLockService {
public:
    virtual ~ServerLockService() = default;

    enum class Answer { Files, Taken, Failed };

    // Takes the lock `key` (lockKey() of `name`) for the calling thread, waiting at most `timeout`
    // (none: without limit); `shared`: alongside other shared holders. Taken; Failed with `error`
    // set (time-out, deadlock, no server), and `databaseCode` the table layer's return code when
    // the database failed or could not be asked (0 for the lock's own time-out); Files when no
    // server is in force, and the lock files are to be used.
    virtual Answer take(std::uint64_t key, std::string_view name, std::optional<std::chrono::milliseconds> timeout,
                        bool shared, std::string& error, int& databaseCode) = 0;

    // Gives back a lock that take() answered Taken for, in the thread that took it.
    virtual void giveBack(std::uint64_t key, bool shared) = 0;
};

// Makes `service` the one asked from now on (null: lock files only). The service must outlive
// every lock taken through it.
void registerServerLockService(ServerLockService* service);
ServerLockService* serverLockService();

// The key of a lock name: the same on every machine and every build (a 64-bit FNV-1a hash).
std::uint64_t lockKey(std::string_view name);

}  // namespace mmdb::locks
