/*
 * Runs action commands through one process-wide handler guarded by a mutex; without a handler it
 * sets an error state and logs it.
 */
#include "Platform/TaskEngine/CTMEngine.h"

#include <cstdio>
#include <mutex>
#include <utility>

#include "Platform/Log/MMDebug.h"

namespace {

std::mutex& handlerLock() {
    static std::mutex lock;
    return lock;
}

CTMEngine::Handler& installed() {
    static CTMEngine::Handler handler;
    return handler;
}

}  // namespace

CTMEngine::CTMEngine(MMDebug& logger) : MMS2BaseError(&logger, "CTMEngine") {}

int CTMEngine::RunActionCommand(int action, int flags, int mediaId, int value, DBtran* tran) {
    // The handler is copied under the lock and called outside it, so a handler may call
    // installHandler without deadlock, and a concurrent replacement does not disturb this run.
    Handler handler;
    {
        std::lock_guard<std::mutex> guard(handlerLock());
        handler = installed();
    }
    // Any nonzero answer of the handler becomes -1.
    if (handler) return handler(Command{action, flags, mediaId, value, tran}, *this) == 0 ? 0 : -1;
    char text[256];
    std::snprintf(text, sizeof text, "No task engine is available to run action [%d] on media [%d].", action,
                  mediaId);
    setError(kTaskEngineUnavailable, text);
    if (MMDebug* logger = getLogger()) logger->Error("CTMEngine::RunActionCommand", "%s", text);
    return -1;
}

CTMEngine::Handler CTMEngine::installHandler(Handler handler) {
    std::lock_guard<std::mutex> guard(handlerLock());
    return std::exchange(installed(), std::move(handler));
}
