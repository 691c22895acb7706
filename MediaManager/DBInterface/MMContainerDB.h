#pragma once

// Containers: named boxes that hold exported media (table MMContainer; a media names its box in
// MMMedia.ContainerId, 0 for none). Names are unique among containers; a capacity is never set
// below the number of media inside.
//
//   MMContainerDB containers(log);
//   int room = 0;
//   if (containers.getContainerRemainingCapacity(containerId, room, nullptr) == 0 && room < wanted) refuse();
//
// Answers 0, or -1 with the status in the error state (editContainerFlag also answers 1). Names,
// descriptions and tracking ids are data: quotes and '%' in them are characters. Operations
// marked "own transaction" start one when the caller gives none. One object serves one thread at
// a time.

#include "Db/Tbl/MMContainer.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

namespace mmdb::container {
inline constexpr int kStatusOverCapacity = 117;
inline constexpr int kStatusNameTaken = 327;
inline constexpr int kStatusNotEmpty = 1038;
inline constexpr int kStatusUsedByPolicy = 1039;
}  // namespace mmdb::container

class MMContainerDB : public MMBaseDB {
public:
    explicit MMContainerDB(MMDebug& logger);
    ~MMContainerDB() override;

    // ---- Changes ---------------------------------------------------------------------------------
    // unique: no container has the name (null: the empty name).
    MmStatus IsNameUnique(const char* name, bool& unique, DBtran* tran);
    // A new empty container (IsEmpty 1, creation and empty times now); name and tracking id cut
    // to 1,024 characters, description to 12,288. 103 for a null name, 327 for a taken one. Own
    // transaction.
    MmStatus addContainer(int& newId, const char* name, int flag, int capacity, int mediaType,
                          const char* description, const char* trackingId, DBtran* tran);
    // Flag, capacity and media type always; name and description when not null; tracking id when
    // not empty. 261 unknown container; 327 the new name is taken; 117 capacity below the media
    // inside. Own transaction.
    MmStatus updateContainer(int containerId, const char* name, int flag, int capacity, int mediaType,
                             const char* description, const char* trackingId, DBtran* tran);
    // Writes the row's name, flag, capacity, media type, description, tracking id and store id.
    MmStatus updateContainer(MMContainer_t& row, DBtran* tran);
    // Id 0: nothing. 1038 while media are inside; 1039 while an off-site tracking policy names it.
    // Own transaction.
    MmStatus deleteContainer(int containerId, DBtran* tran);
    // Every media of the container goes to container 0.
    MmStatus removeMediaFromContainer(int containerId, DBtran* tran);
    // Every media of one container into another; 117 when the target has too few free places
    // (container 0 has none). Own transaction.
    MmStatus moveMediaBetweenContainers(int fromContainerId, int toContainerId, DBtran* tran);
    // Sets (value non-zero) or clears bit 1..32 of Flag: 0 when written, 1 when the bit already
    // had that value (nothing written). 103 for a bit outside 1..32. Own transaction.
    MmStatus editContainerFlag(int containerId, int bit, int value, DBtran* tran);

    // ---- Reading ---------------------------------------------------------------------------------
    // One row; at isolation type 4 without a transaction. 261 when none matches.
    MmStatus getInfo(int containerId, MMContainer_t& row, DBtran* tran);
    MmStatus getContainerForMedia(int mediaId, MMContainer_t& row, DBtran* tran);
    // Free places: capacity minus the media in it (negative when over-full), from
    // MMS2GetContainerDetails in the caller's transaction; container 0 has 0. No row: 261; a
    // failed fetch: 259.
    MmStatus getContainerRemainingCapacity(int containerId, int& freePlaces, DBtran* tran);

    // Copies at most size - 1 bytes of source (never cutting a character) into field; always 0.
    static int ReformatString(const char* source, char* field, int size);

    // ---- Trusted-SQL entries: WHERE and SET texts are ready SQL ----------------------------------
    MmStatus getRowForQuery(char* where, MMContainer_t& row, DBtran* tran);
    // No row matched is success (289 on failure).
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);
    void DeleteList(MMContainer_t*& list, const char* file, int line);

private:
    MmStatus mediaInContainer(int containerId, int& count);
};
