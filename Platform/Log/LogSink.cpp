#include "Platform/Log/LogSink.h"

#include <atomic>
#include <climits>
#include <deque>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>

#include "Platform/Config/Settings.h"
#include "Platform/Log/FileLogSink.h"

namespace mmdb::log {
namespace {

struct SinkState {
    std::mutex mutex;
    std::string filePath;
    bool pathChosen = false;             // by setLogFile(), else by the settings on first use
    std::shared_ptr<LogSink> fileSink;   // the default, rebuilt when the path changes
    std::shared_ptr<LogSink> installed;  // a sink installed by a program or test
};

SinkState& state() {
    static SinkState* s = new SinkState;  // never destroyed: lines may be written during exit
    return *s;
}

std::atomic<int> g_maxLevel{INT_MAX};
std::atomic<int> g_maxVersions{5};

std::shared_ptr<LogSink> currentSink() {
    SinkState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.installed) return s.installed;
    if (!s.pathChosen) {
        // The settings' log file (section "Log", key "File"); none: stderr. The settings layer
        // writes no log lines, so reading it here cannot come back into this lock.
        s.filePath = config::get("Log", "File").value_or("");
        s.pathChosen = true;
    }
    if (!s.fileSink) s.fileSink = std::make_shared<FileLogSink>(s.filePath);
    return s.fileSink;
}

struct NameState {
    std::mutex mutex;
    std::deque<std::string> names;  // every name ever set, so handed-out pointers stay valid
    std::atomic<const char*> current{nullptr};
};

NameState& names() {
    static NameState* n = new NameState;
    return *n;
}

// The folder the library was built from, as source names (__FILE__) begin with it, or empty
// when the build gave them relative already. Log lines name sources within the project
// ("MediaManager/DBInterface/MMMediaDB.cpp"), never the build machine's folders.
std::string_view buildRoot() {
    static const std::string_view root = [] {
        constexpr std::string_view self = __FILE__;
        constexpr std::string_view within = "Platform/Log/LogSink.cpp";
        return self.size() > within.size() && self.ends_with(within) ? self.substr(0, self.size() - within.size())
                                                                      : std::string_view{};
    }();
    return root;
}

// Drops the root before each source name in the text (other paths under it stay whole).
void dropRoot(std::string& text, std::string_view root) {
    static constexpr std::string_view kSourceFolders[] = {"Platform/", "Db/", "HistoryDB/", "MediaManager/", "tools/",
                                                         "tests/", "bench/"};
    for (std::size_t at = text.find(root); at != std::string::npos; at = text.find(root, at + 1)) {
        const std::string_view rest = std::string_view(text).substr(at + root.size());
        for (std::string_view folder : kSourceFolders)
            if (rest.starts_with(folder)) {
                text.erase(at, root.size());
                break;
            }
    }
}

std::string executableName() {
    std::ifstream comm("/proc/self/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

}  // namespace

std::shared_ptr<LogSink> installLogSink(std::shared_ptr<LogSink> sink) {
    SinkState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::shared_ptr<LogSink> previous = std::move(s.installed);
    s.installed = std::move(sink);
    return previous;
}

void setLogFile(const std::string& path) {
    SinkState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.filePath = path;
    s.pathChosen = true;
    s.fileSink.reset();
}

void setMaxLogLevel(int level) { g_maxLevel.store(level); }
int maxLogLevel() { return g_maxLevel.load(); }

void setMaxLogVersions(int versions) { g_maxVersions.store(versions < 0 ? 0 : versions); }
int maxLogVersions() { return g_maxVersions.load(); }

void writeLogLine(const LogLine& line) {
    if (line.kind != LogKind::Error && line.level > maxLogLevel()) return;
    const std::string_view root = buildRoot();
    const auto holdsRoot = [&](const std::string& text) { return !root.empty() && text.find(root) != std::string::npos; };
    if (!holdsRoot(line.source) && !holdsRoot(line.text)) {
        currentSink()->write(line);
        return;
    }
    LogLine withinProject = line;
    dropRoot(withinProject.source, root);
    dropRoot(withinProject.text, root);
    currentSink()->write(withinProject);
}

void setProcessName(const std::string& name) {
    NameState& n = names();
    std::lock_guard<std::mutex> lock(n.mutex);
    n.names.push_back(name);
    n.current.store(n.names.back().c_str());
}

const char* processName() {
    NameState& n = names();
    if (const char* name = n.current.load()) return name;
    std::lock_guard<std::mutex> lock(n.mutex);
    if (n.names.empty()) {
        n.names.push_back(executableName());
        n.current.store(n.names.back().c_str());
    }
    return n.current.load();
}

}  // namespace mmdb::log
