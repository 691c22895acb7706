/*
 * Keeps the registered server lock service in an atomic pointer, stored with release and loaded
 * with acquire, and hashes lock names into keys.
 */
#include "Platform/Locks/ServerLocks.h"

#include <atomic>

namespace mmdb::locks {
namespace {

std::atomic<ServerLockService*> registeredService{nullptr};

}  // namespace

void registerServerLockService(ServerLockService* service) { registeredService.store(service, std::memory_order_release); }

ServerLockService* serverLockService() { return registeredService.load(std::memory_order_acquire); }

std::uint64_t lockKey(std::string_view name) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (char c : name) {
        // Unsigned char keeps the key the same whether char is signed or not.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

}  // namespace mmdb::locks
