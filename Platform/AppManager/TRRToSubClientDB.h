#pragma once

// The links of sub-clients to the data paths they were routed through (table TRRToSubClient, one
// row per sub-client and data path). When a data path goes away its links go with it, in the
// caller's transaction.
//
//   TRRToSubClientDB links(log);
//   if (links.deleteTRRToSubClientByDPId(0, dataPathId, tran) != 0) { /* the path stays */ }
//
// One object serves one caller at a time.

class DBtran;
class MMDebug;

class TRRToSubClientDB {
public:
    explicit TRRToSubClientDB(MMDebug& logger) : logger_(logger) {}

    // Removes the data path's links (the first argument is not read); 0 also when it had none,
    // otherwise the table layer's code, with an error line.
    int deleteTRRToSubClientByDPId(int reserved, int dataPathId, DBtran* tran);

private:
    MMDebug& logger_;
};
