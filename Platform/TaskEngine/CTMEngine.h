#pragma once

// The task engine's entry as the data-access code calls it: run a library action (action 2
// settles the pending off-site action of a media) and report the outcome in an error state
// that callers take over with getErrCodeAndString.
//
//   CTMEngine engine(log);
//   if (engine.RunActionCommand(2, 0, mediaId, 0, tran) != 0) media.getErrCodeAndString(engine);
//
// This library carries no task engine. A program that has one installs a handler, which runs
// the command and answers 0 or -1 (filling the engine's error state on failure); tests install
// one to play the engine's part. Without a handler every command fails with status
// kTaskEngineUnavailable and a text naming the action and the media: nothing may claim that a
// library action ran. Handlers are process-wide; installing is thread-safe.

#include <functional>

#include "Platform/Error/MMS2BaseError.h"

class DBtran;
class MMDebug;

class CTMEngine : public MMS2BaseError {
public:
    // Status of a command that no task engine could run.
    static constexpr int kTaskEngineUnavailable = 65000;

    struct Command {
        int action;
        int flags;
        int mediaId;
        int value;
        DBtran* tran;
    };
    // Runs the command; answers 0, or -1 after setting the engine's status and text.
    using Handler = std::function<int(const Command& command, CTMEngine& engine)>;

    explicit CTMEngine(MMDebug& logger);

    // 0 when the installed handler ran the command; -1 with the error state set otherwise.
    int RunActionCommand(int action, int flags, int mediaId, int value, DBtran* tran);

    // Installs the process's handler (an empty one removes it) and answers the one replaced.
    static Handler installHandler(Handler handler);
};
