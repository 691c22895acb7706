/*
 * Turns a bound input's value object into a SqlValue by its data type code. Null values and
 * unknown codes become std::monostate. The int and long long types widen to std::int64_t and the
 * float type to double. A datetime becomes text through timeText, and a string passes on as its
 * value.
 */
#include "Platform/DB/InputValues.h"

#include "Platform/DB/Values/ZKDBPrimitiveType.h"
#include "Platform/DB/Values/ZKDB_datetime.h"
#include "Platform/DB/Values/ZKDB_string.h"
#include "Platform/DB/TimeText.h"

namespace mmdb::db {

SqlValue inputValue(const ZKDBDataTypeBase& value) {
    // Null is answered before the type code is read, so no cast below is made on a null value,
    // whatever its type.
    if (value.isNull()) return std::monostate{};
    switch (value.getDataType()) {
        case 1: return std::int64_t{static_cast<const ZKDBPrimitiveType<int, &ZKDB_int_format, 1>&>(value).getValue()};
        case 2: return double{static_cast<const ZKDBPrimitiveType<float, &ZKDB_float_format, 2>&>(value).getValue()};
        case 4:
            return std::int64_t{static_cast<const ZKDBPrimitiveType<long long, &ZKDB___int64_format, 4>&>(value).getValue()};
        case 5: {
            // The fields are copied one by one into the layout that timeText takes, each narrowed
            // to that layout's field width.
            const ZKTIMESTAMP_STRUCT& t = static_cast<const ZKDB_datetime&>(value).getValue();
            tagTIMESTAMP_STRUCT stamp;
            stamp.year = static_cast<std::int16_t>(t.year);
            stamp.month = static_cast<std::uint16_t>(t.month);
            stamp.day = static_cast<std::uint16_t>(t.day);
            stamp.hour = static_cast<std::uint16_t>(t.hour);
            stamp.minute = static_cast<std::uint16_t>(t.minute);
            stamp.second = static_cast<std::uint16_t>(t.second);
            stamp.fraction = t.fraction;
            return timeText(stamp);
        }
        case 6: return static_cast<const ZKDB_string&>(value).getValue();
        default: return std::monostate{};
    }
}

}  // namespace mmdb::db
