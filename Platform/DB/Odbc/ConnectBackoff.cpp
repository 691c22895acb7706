#include "Platform/DB/Odbc/ConnectBackoff.h"

#include <algorithm>
#include <array>

#include "Platform/Util/TimeSource.h"

namespace mmdb::db::odbc {
namespace {

constexpr std::chrono::milliseconds kFirstStep{50};
constexpr std::chrono::milliseconds kLongestStep{1000};

}  // namespace

bool isPassingRefusal(std::string_view sqlState, std::string_view message) {
    // The server's codes, when the driver passes them on; its texts otherwise (the driver
    // reports every refusal at connect time under one general code).
    if (sqlState == "53300" || sqlState == "57P03") return true;
    static constexpr std::array kTexts{std::string_view("too many clients"), std::string_view("too many connections"),
                                       std::string_view("connection slots are reserved"),
                                       std::string_view("the database system is starting up")};
    return std::any_of(kTexts.begin(), kTexts.end(),
                       [&](std::string_view text) { return message.find(text) != std::string_view::npos; });
}

ConnectBackoff::ConnectBackoff(std::chrono::milliseconds budget)
    : deadline_(timeSource().now() + budget), step_(kFirstStep) {}

bool ConnectBackoff::wait() {
    // Half the step, plus a random share of the other half: threads refused together spread out.
    const std::chrono::milliseconds half = step_ / 2;
    const std::chrono::milliseconds delay = half + std::chrono::milliseconds(timeSource().random() % (half.count() + 1));
    if (timeSource().now() + delay > deadline_) return false;
    timeSource().sleep(delay);
    step_ = std::min(step_ * 2, kLongestStep);
    return true;
}

}  // namespace mmdb::db::odbc
