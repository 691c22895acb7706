#pragma once

// The values of one field of a list's rows, in list order: as they stand, or read once and the
// list then freed by the data-access object that read it.
//
//   std::vector<int> ids = listed(drives, list, count, &MMDrive_t::DriveId);

#include <vector>

namespace mmdb::test {

template <class Row, class Field>
std::vector<Field> fieldValues(const Row* list, int count, Field Row::*field) {
    std::vector<Field> values;
    values.reserve(count > 0 ? static_cast<std::size_t>(count) : 0);
    for (int i = 0; i < count; ++i) values.push_back(list[i].*field);
    return values;
}

template <class Owner, class Row, class Field>
std::vector<Field> listed(Owner& owner, Row*& list, int count, Field Row::*field) {
    std::vector<Field> values = fieldValues(list, count, field);
    owner.DeleteList(list, __FILE__, __LINE__);
    return values;
}

}  // namespace mmdb::test
