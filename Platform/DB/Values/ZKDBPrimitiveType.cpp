/*
 * Emits the three numeric value types once, matching the header's extern declarations.
 */
#include "Platform/DB/Values/ZKDBPrimitiveType.h"

template class ZKDBPrimitiveType<int, &ZKDB_int_format, 1>;
template class ZKDBPrimitiveType<float, &ZKDB_float_format, 2>;
template class ZKDBPrimitiveType<long long, &ZKDB___int64_format, 4>;
