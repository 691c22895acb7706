// Chunk references of volumes and media, and the hardware-encryption key of a chunk.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Platform/DB/FailureSeam.h"
#include "tests/storage/StorageFixture.h"
#include "tests/support/CaptureLog.h"

namespace mmdb::test {
namespace {

// Fixture rows: media 1 has a key and media 2 stores an empty one; volumes 10 and 11 lie on media
// 1, volume 20 on media 2, and volume 30 on media id 0, which has no MMMedia row.
class Chunks : public StorageFixture {
protected:
    void SetUp() override {
        StorageFixture::SetUp();
        sql("INSERT INTO MMMedia (MediaId, HwEncKey) VALUES (1, 'media-key'), (2, '')");
        sql("INSERT INTO MMVolume (VolumeId, MediaId) VALUES (10, 1), (11, 1), (20, 2), (30, 0)");
    }
    // Builds the archChunk row by string concatenation, so a key must not contain a quote;
    // tarrovinId defaults to 2, and unless mapped is false a mapping row ties the chunk to archive
    // file 1.
    static void chunk(long long id, int volume, int fileMarker, long long physical, long long logical, int flags,
                      const std::string& key = "", int tarrovinId = 2, bool mapped = true) {
        sql("INSERT INTO archChunk (id, tarrovinId, volumeId, fileMarkerNo, physicalSize, logicalSize, flags, "
            "hwEncKey) VALUES (" + std::to_string(id) + ", " + std::to_string(tarrovinId) + ", " +
            std::to_string(volume) + ", " + std::to_string(fileMarker) + ", " + std::to_string(physical) + ", " +
            std::to_string(logical) + ", " + std::to_string(flags) + ", '" + key + "')");
        // The key look-up only finds chunks with a mapping row; chunk 2 of TheKeyOfAChunk shows an
        // unmapped chunk answering 1.
        if (mapped) sql("INSERT INTO archChunkMapping (archChunkId, archFileId) VALUES (" + std::to_string(id) + ", 1)");
    }
};

TEST_F(Chunks, AChunkIsAReferenceWhenOneSizeIsSetAndItLacksFlag0x100) {
    struct Case {
        long long physical, logical;
        int flags;
        bool referenced;
    } cases[] = {{0, 0, 0, false},     {0, 5, 0, true},     {5, 0, 0, true},
                 {0, 0, 0x100, false}, {0, 5, 0x100, false}, {5, 0, 0x100, false}};
    // Each case empties archChunk first, so only the one chunk decides; it is unmapped, so the
    // reference checks do not need a mapping row.
    for (const auto& c : cases) {
        sql("DELETE FROM archChunk");
        chunk(1, 10, 1, c.physical, c.logical, c.flags, "", 2, false);
        // The flags start opposite to the expected answer, so a call that never writes them fails
        // the check.
        bool volume = !c.referenced;
        bool media = !c.referenced;
        ASSERT_EQ(misc.isVolumeReferencedInChunk(10, volume, nullptr), 0);
        // Media 1 counts as referenced through volume 10, which carries the chunk.
        ASSERT_EQ(misc.isMediaReferencedInChunk(1, media, nullptr), 0);
        EXPECT_EQ(volume, c.referenced) << c.physical << "/" << c.logical << " flags " << c.flags;
        EXPECT_EQ(media, c.referenced) << c.physical << "/" << c.logical << " flags " << c.flags;
    }
    // The last case leaves a chunk with flag 0x100 on volume 10; volume 11 carries no chunk at
    // all.
    bool referenced = true;
    ASSERT_EQ(misc.isVolumeReferencedInChunk(11, referenced, nullptr), 0);
    EXPECT_FALSE(referenced);
    ASSERT_EQ(misc.isMediaReferencedInChunk(3, referenced, nullptr), 0);  // no volumes
    EXPECT_FALSE(referenced);

    // When reading archChunk fails, the call answers -1, resets the flag from true to false and
    // sets MM_STATUS_GET_ROWS_FAILED.
    db::injectFailure("archChunk", 1105);
    referenced = true;
    EXPECT_EQ(misc.isVolumeReferencedInChunk(10, referenced, nullptr), -1);
    EXPECT_FALSE(referenced);
    EXPECT_EQ(misc.getErrorCode(), MM_STATUS_GET_ROWS_FAILED);
}

TEST_F(Chunks, TheKeyOfAChunk) {
    // Each chunk has its own file marker, so a volume and marker pair selects at most one chunk.
    chunk(1, 10, 1, 0, 9, 0x20, "never");                // size 0
    chunk(2, 10, 2, 9, 9, 0x20, "unmapped", 2, false);     // no mapping
    chunk(3, 10, 3, 9, 9, 0, "plain-but-stored");         // not encrypted
    chunk(4, 10, 4, 9, 9, 0x20, "chunk-key");             // its own key
    chunk(5, 10, 5, 9, 9, 0x20 | 0x100000, "ignored");    // the media's key
    chunk(6, 20, 6, 9, 9, 0x20 | 0x100000);               // media without a key
    chunk(7, 30, 7, 9, 9, 0x20 | 0x100000);               // volume without a media
    // 114 characters plus the terminator exactly fill the 115-byte buffer the caller passes.
    chunk(8, 10, 8, 9, 9, 0x20, std::string(114, 'k'));  // a key of the full width
    // Answer 1 (no marker 9, zero physical size, no mapping) leaves the buffer as it was; 0 copies
    // a key, empty for chunk 3 and media 1's key for chunk 5; -1 comes when the media or its key
    // is missing.
    struct Case {
        int volume, fileMarker, answer;
        const char* key;
    } cases[] = {{10, 9, 1, "untouched"},  {10, 1, 1, "untouched"}, {10, 2, 1, "untouched"},
                 {10, 3, 0, ""},           {10, 4, 0, "chunk-key"}, {10, 5, 0, "media-key"},
                 {20, 6, -1, "untouched"}, {30, 7, -1, "untouched"}};
    for (const auto& c : cases) {
        // Starting as "untouched" lets the cases that must not write be told apart from those that
        // write an empty key.
        char key[115] = "untouched";
        EXPECT_EQ(misc.getHwEncKeyFromArchChunk(c.volume, c.fileMarker, 1, key, nullptr), c.answer)
            << c.volume << "/" << c.fileMarker;
        EXPECT_STREQ(key, c.key) << c.volume << "/" << c.fileMarker;
        // Only failing cases check the error: row not found, with the volume id in the error text.
        if (c.answer == -1) {
            EXPECT_EQ(misc.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
            EXPECT_NE(std::string(misc.getLastErrorText()).find(std::to_string(c.volume)), std::string::npos);
        }
    }
    char key[115];
    // With no terminator in the buffer, the comparison only passes if the call writes the
    // terminator after the 114th byte.
    std::memset(key, 'x', sizeof key);
    ASSERT_EQ(misc.getHwEncKeyFromArchChunk(10, 8, 1, key, nullptr), 0);
    EXPECT_EQ(std::string(key), std::string(114, 'k'));
}

TEST_F(Chunks, TheInstallationNumberSelectsTheChunksDomainAndAnUnknownOneFallsBackTo2) {
    // Installation number 1 maps to tarrovinId 2 and number 7 to tarrovinId 9.
    sql("INSERT INTO APP_Tarrovin (id, number) VALUES (2, 1), (9, 7)");
    const int other = 9;
    chunk(1, 10, 1, 9, 9, 0x20, "own-key", 2);
    // Both chunks share volume 10 and marker 1 and differ only in tarrovinId, so the installation
    // number alone picks the key.
    chunk(2, 10, 1, 9, 9, 0x20, "other-key", other);

    char key[115] = "";
    ASSERT_EQ(misc.getHwEncKeyFromArchChunk(10, 1, 7, key, nullptr), 0);
    EXPECT_STREQ(key, "other-key");

    // Number 555 has no APP_Tarrovin row: one failure line is logged, the look-up falls back to
    // tarrovinId 2, and the key itself never appears in the log.
    CaptureLog log;
    ASSERT_EQ(misc.getHwEncKeyFromArchChunk(10, 1, 555, key, nullptr), 0);
    EXPECT_STREQ(key, "own-key");
    EXPECT_EQ(lines(log, "Failed to get tarrovinId for TarrovinNumber 555"), 1u);
    EXPECT_EQ(lines(log, "own-key"), 0u);

    // If archChunk cannot be opened, the call answers -1 and leaves the buffer unchanged.
    db::injectFailure("archChunk", 1105, {.operations = db::Op::Open});
    std::strcpy(key, "untouched");
    EXPECT_EQ(misc.getHwEncKeyFromArchChunk(10, 1, 7, key, nullptr), -1);
    EXPECT_STREQ(key, "untouched");
}

TEST_F(Chunks, TheMediasKeyNeverReachesTheLog) {
    // Flag 0x100000 takes media 1's key instead of the chunk's; that key must be returned but not
    // logged.
    chunk(5, 10, 5, 9, 9, 0x20 | 0x100000);
    CaptureLog log;
    char key[115] = "";
    ASSERT_EQ(misc.getHwEncKeyFromArchChunk(10, 5, 1, key, nullptr), 0);
    EXPECT_STREQ(key, "media-key");
    EXPECT_EQ(lines(log, "media-key"), 0u);
}

}  // namespace
}  // namespace mmdb::test
