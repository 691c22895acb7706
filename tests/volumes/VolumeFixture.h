#pragma once

// A fresh database with a clock at kNow, a logger, an MMVolumeDB and helpers that put library,
// media, side, type, group and volume rows in place with plain SQL, the way the services leave
// them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MediaManager/DBInterface/MMVolumeDB.h"
#include "Platform/Config/Settings.h"
#include "Platform/DB/Schema.h"
#include "Platform/DB/StandIns.h"
#include "Platform/Log/MMDebug.h"
#include "tests/support/FakeTimeSource.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/ListedValues.h"

namespace mmdb::test {

class VolumeFixture : public TestDatabase {
protected:
    static constexpr std::time_t kNow = 1'700'000'000;

    void sql(const std::string& text) { ASSERT_EQ(db::executeSql(text), 0) << text; }

    // A volume row with the given columns ("VolumeFlags = 7, MediaId = 3"); answers its id.
    int addVolumeRow(const std::string& assignments = "") {
        MMVolume_t row;
        row.VolumeFlags = VOLUME_FLAG_ACTIVE;
        int id = 0;
        EXPECT_EQ(volumes.addVolume(row, id, nullptr), 0);
        if (!assignments.empty()) sql("UPDATE MMVolume SET " + assignments + " WHERE VolumeId = " + std::to_string(id));
        return id;
    }

    MMVolume_t volume(int id) {
        MMVolume_t row;
        EXPECT_EQ(volumes.getInfo(id, row, nullptr), 0) << "volume " << id;
        return row;
    }

    bool exists(int id) {
        MMVolume_t row;
        return volumes.getInfo(id, row, nullptr) == 0;
    }

    // Rows of the binding's table that the WHERE text selects.
    template <class Binding>
    int countRows(const std::string& where) {
        Binding binding(nullptr);
        std::string text = where;
        int count = -1;
        int returnCode = 0;
        EXPECT_EQ(volumes.baseGetRowsInTable(binding, text.data(), count, returnCode), 0) << where;
        return count;
    }

    static std::vector<int> ids(const MMVolume_t* list, int count) {
        return fieldValues(list, count, &MMVolume_t::VolumeId);
    }

    // A stand-in's answer of these rows.
    static db::ProcedureResult answer(std::vector<db::ResultRow> rows) {
        db::ProcedureResult result;
        result.rows = std::move(rows);
        return result;
    }

    FakeTimeSource clock{kNow};
    MMDebug logger;
    MMVolumeDB volumes{logger};
};

}  // namespace mmdb::test
