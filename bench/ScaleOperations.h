#pragma once

// The operations the scale bench times: typical selections of the data-access classes, one call
// each, across the subsystems, on the database in force. Each picks its subject among the
// site's rows (a different one for each run) and checks that the answer fits the site's
// fan-out, so that a wrong fill cannot pass as a fast operation.
//
//   ScaleOperations operations;
//   for (const ScaleOperation& op : operations.list())
//       bool right = op.run(site, 3);   // the third run's subject

#include <functional>
#include <memory>
#include <vector>

#include "ScaleSite.h"

namespace bench::scale {

struct ScaleOperation {
    const char* name;
    // One call; true when its answer is what the site holds. `run` picks the subject.
    std::function<bool(const SiteSize& site, int run)> call;
};

class ScaleOperations {
public:
    ScaleOperations();
    ~ScaleOperations();
    ScaleOperations(const ScaleOperations&) = delete;
    ScaleOperations& operator=(const ScaleOperations&) = delete;

    const std::vector<ScaleOperation>& list() const { return operations_; }

private:
    struct Access;  // the data-access objects, made once
    std::unique_ptr<Access> access_;
    std::vector<ScaleOperation> operations_;
};

// The subject of a run among `count` (1..count): spread over the rows, away from the first ones.
long pick(long count, int run);

}  // namespace bench::scale
