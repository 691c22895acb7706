#pragma once

// A fresh database with helpers that write reservations and their holder rows as the reserving
// programs would, and that read them back for assertions.
//
//   class Lookups : public ReservationFixture {};
//   TEST_F(Lookups, X) { int r = addReservation([](MMResource_t& row) { row.VolumeId = 7; }); addHolder(r, 42, 1); }

#include <functional>
#include <string>
#include <vector>

#include "MediaManager/DBInterface/MMResourceDB.h"
#include "MediaManager/DBInterface/MMResourceToJobDB.h"
#include "tests/support/QueryRows.h"
#include "tests/support/RowFixture.h"
#include "tests/support/ListedValues.h"

namespace mmdb::test {

class ReservationFixture : public RowFixture {
protected:
    // A reservation row (write, priority 5, pre-emptable unless the tweak says otherwise); answers
    // its ReservationId.
    int addReservation(const std::function<void(MMResource_t&)>& tweak = {}) {
        MMResource_t row;
        row.ReservationType = RESERVATION_TYPE_WRITE;
        row.Priority = 5;
        row.PreEmptable = 1;
        if (tweak) tweak(row);
        insert<MMResource>(row);
        return row.ReservationId;
    }

    // A holder row of the job on the reservation with the mask; RCIDs count up from 1001 unless
    // the tweak sets one. Answers the RCID.
    int addHolder(int reservationId, long long jobId, int mask, const std::function<void(MMResourceToJob_t&)>& tweak = {}) {
        MMResourceToJob_t row;
        row.ReservationId = reservationId;
        const MMJobHalves job(jobId);
        row.JobId_h = job.high;
        row.JobId_l = job.low;
        row.ReserveBitMask = mask;
        row.ReservationType = RESERVATION_TYPE_WRITE;
        row.Priority = 5;
        row.PreEmptable = 1;
        row.RCID = nextRcid++;
        if (tweak) tweak(row);
        insert<MMResourceToJob>(row);
        return row.RCID;
    }

    // The ReservationIds of a list, freed afterwards.
    std::vector<int> ids(MMResource_t*& list, int count) {
        return listed(reservations, list, count, &MMResource_t::ReservationId);
    }
    std::vector<int> rcids(MMResourceToJob_t*& list, int count) {
        return listed(holders, list, count, &MMResourceToJob_t::RCID);
    }

    // One integer of the database, e.g. "SELECT Priority FROM MMResource WHERE ReservationId = 3".
    long long value(const std::string& sql) {
        const auto rows = queryRows(sql);
        if (rows.empty()) return -999;
        return db::asInt(rows[0][0]);
    }
    long long rowCount(const std::string& table) { return value("SELECT COUNT(*) FROM " + table); }

    int nextRcid = 1001;
    MMResourceDB reservations{logger};
    MMResourceToJobDB holders{logger};
};

}  // namespace mmdb::test
