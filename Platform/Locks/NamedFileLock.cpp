#include "Platform/Locks/NamedFileLock.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "Platform/Config/Settings.h"
#include "Platform/Locks/ServerLocks.h"

namespace mmdb::locks {
namespace {

constexpr std::size_t kMaxEncodedLength = 200;  // well below the file system's name limit
constexpr std::size_t kKeptPrefix = 150;

bool isPlain(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// What a user whose lock directory cannot be used should do about it.
constexpr std::string_view kWhatToSet =
    "; set Directory in section [Locks] of the settings (MMDB_CONFIG) to a directory this user may write";

std::string unusable(const std::filesystem::path& dir, const std::string& why) {
    return "cannot use lock directory " + dir.string() + ": " + why + std::string(kWhatToSet);
}

// Creates the directory when missing. The default one sits in the shared temporary
// directory, so it must be a real directory of this user, not something planted there.
bool prepareDirectory(const std::filesystem::path& dir, bool isDefault, std::string& error) {
    if (isDefault) {
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
            error = unusable(dir, std::strerror(errno));
            return false;
        }
        struct stat st {};
        if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
            error = unusable(dir, "it is not a directory owned by this user");
            return false;
        }
        return true;
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir, ec)) {
        error = unusable(dir, ec ? ec.message() : "it is not a directory");
        return false;
    }
    return true;
}

std::optional<std::filesystem::path> configuredDirectory() {
    auto configured = mmdb::config::get("Locks", "Directory");
    if (!configured || configured->empty()) return std::nullopt;
    return std::filesystem::path(*configured);
}

}  // namespace

std::filesystem::path lockDirectory() {
    if (auto configured = configuredDirectory()) return *configured;
    std::error_code ec;
    std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec) temp = "/tmp";
    // One directory per user: a directory of another user could not be used (see
    // prepareDirectory()), and would lock this user out.
    return temp / ("mmdb-locks-" + std::to_string(::geteuid()));
}

std::string lockFileName(std::string_view name) {
    static const char hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (char c : name) {
        if (isPlain(c)) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += hex[static_cast<unsigned char>(c) >> 4];
            encoded += hex[static_cast<unsigned char>(c) & 0xF];
        }
    }
    if (encoded.size() > kMaxEncodedLength) {
        std::uint64_t hash = lockKey(name);
        encoded.resize(kKeptPrefix);
        encoded += '~';
        for (int shift = 60; shift >= 0; shift -= 4) encoded += hex[(hash >> shift) & 0xF];
    }
    return encoded + ".lock";
}

NamedFileLock::NamedFileLock(std::string name) : name_(std::move(name)) {}

NamedFileLock::~NamedFileLock() {
    release();
    if (fd_ >= 0) ::close(fd_);
}

bool NamedFileLock::openFile() {
    if (fd_ >= 0) return true;
    const bool isDefault = !configuredDirectory();
    const std::filesystem::path dir = lockDirectory();
    if (!prepareDirectory(dir, isDefault, error_)) return false;
    const std::filesystem::path file = dir / lockFileName(name_);
    // O_NOFOLLOW: a symbolic link put in place of a lock file is never followed.
    int fd;
    do {
        fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error_ = "cannot open lock file " + file.string() + ": " + std::strerror(errno) + std::string(kWhatToSet);
        return false;
    }
    fd_ = fd;
    return true;
}

bool NamedFileLock::acquire(std::optional<std::chrono::milliseconds> timeout, bool shared) {
    const int mode = shared ? LOCK_SH : LOCK_EX;
    using Clock = std::chrono::steady_clock;
    if (held_) return true;
    if (!openFile()) return false;

    if (!timeout) {  // without limit: the system queues the waiters
        while (::flock(fd_, mode) != 0) {
            if (errno != EINTR) {
                error_ = std::string("cannot lock ") + name_ + ": " + std::strerror(errno);
                return false;
            }
        }
        held_ = true;
        return true;
    }

    // With a limit: poll with short real sleeps (the holder is another process or thread,
    // so an injected clock would not make it let go sooner).
    const Clock::time_point deadline = Clock::now() + *timeout;
    std::chrono::milliseconds pause(1);
    for (;;) {
        if (::flock(fd_, mode | LOCK_NB) == 0) {
            held_ = true;
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            error_ = std::string("cannot lock ") + name_ + ": " + std::strerror(errno);
            return false;
        }
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            error_ = "timed out after " + std::to_string(timeout->count()) + " ms waiting for lock " + name_;
            return false;
        }
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

void NamedFileLock::release() {
    if (!held_) return;
    ::flock(fd_, LOCK_UN);
    held_ = false;
}

}  // namespace mmdb::locks
