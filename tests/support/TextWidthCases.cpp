/*
 * Drives each TextWidthCase through three writes: one byte over the width, exactly the width, and
 * a width whose last byte is a lone lead byte. The case's own SELECT reads the column back after
 * each write. It also checks the error state of the case's object, comparing it with a snapshot
 * taken before the refused write.
 */
#include "tests/support/TextWidthCases.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/DB/ReturnCodes.h"
#include "tests/support/QueryRows.h"

namespace mmdb::test {
namespace {

std::string storedValue(const std::string& select) {
    const std::vector<db::ResultRow> rows = queryRows(select);
    // These placeholders make a missing row or a NULL differ from any text the cases write, and
    // show up in failure messages.
    if (rows.empty() || rows[0].empty()) return "<no row>";
    return db::isNull(rows[0][0]) ? "<null>" : db::asText(rows[0][0]);
}

}  // namespace

void checkTextWidths(const std::vector<TextWidthCase>& cases) {
    for (const TextWidthCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = storedValue(c.stored);
        // The snapshot lets a case without layer detail prove that the refused write left the code
        // and text untouched.
        const int dbBefore = c.object.getDBError();
        const std::string textBefore = c.object.getLastErrorText();

        // For a width of 4096 this writes 4097 'w' bytes, which must be refused with -1.
        EXPECT_EQ(c.write(std::string(static_cast<std::size_t>(c.width) + 1, 'w')), -1);
        EXPECT_EQ(c.object.getErrorCode(), c.status);
        if (c.layerDetail) {
            EXPECT_EQ(c.object.getDBError(), db::kTextTooLong);
            EXPECT_THAT(c.object.getLastErrorText(), ::testing::HasSubstr("text too long for column"));
        } else {
            EXPECT_EQ(c.object.getDBError(), dbBefore);
            EXPECT_EQ(c.object.getLastErrorText(), textBefore);
        }
        // The refused write must not have changed the stored value.
        EXPECT_EQ(storedValue(c.stored), before);

        const std::string whole(static_cast<std::size_t>(c.width), 'f');
        EXPECT_EQ(c.write(whole), 0);
        EXPECT_EQ(storedValue(c.stored), whole);

        // A byte-wise cut that leaves a character's lead byte last: the text fits, and the cut
        // character is dropped whole (BoundText.h).
        const std::string kept(static_cast<std::size_t>(c.width) - 1, 'c');
        // For a width of 4096, 4095 'c' bytes plus one byte fill the width exactly, yet only the
        // 4095 'c' bytes are expected back.
        EXPECT_EQ(c.write(kept + "\xC3"), 0);
        EXPECT_EQ(storedValue(c.stored), kept);
    }
}

}  // namespace mmdb::test
