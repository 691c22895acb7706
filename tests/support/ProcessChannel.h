#pragma once

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

namespace mmdb::test {

// One-byte messages between a test and a process it forked, one way: made before the fork, sent
// by one process, received by the other.
class Channel {
public:
    Channel() { EXPECT_EQ(::pipe(fd_), 0); }
    ~Channel() {
        ::close(fd_[0]);
        if (fd_[1] >= 0) ::close(fd_[1]);
    }
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    bool send(char c) { return ::write(fd_[1], &c, 1) == 1; }
    // In the process that only receives: a sender that ends is then seen at once.
    void receiveOnly() {
        ::close(fd_[1]);
        fd_[1] = -1;
    }
    // The next byte, or 0 when none came within 30 s (or the sender ended).
    char receive() {
        pollfd ready{fd_[0], POLLIN, 0};
        char c = 0;
        return ::poll(&ready, 1, 30000) == 1 && ::read(fd_[0], &c, 1) == 1 ? c : 0;
    }

private:
    int fd_[2] = {-1, -1};
};

}  // namespace mmdb::test
