/*
 * Builds the names of text width checks and reads them back out of a message. widthCheckName
 * encodes the table, the column and the declared width, as in width:media.label:31. findWidthCheck
 * recovers those parts from any message that contains such a name, for textTooLongMessage to
 * report.
 */
#include "Platform/DB/ColumnRules.h"

#include <charconv>

namespace mmdb::db {
namespace {
constexpr std::string_view kWidthPrefix = "width:";
}

int declaredTextWidth(const ColumnDesc& column) {
    const bool text = column.type == ColumnType::Text || column.type == ColumnType::UnicodeText;
    // The declared width is one less than the column's width, so 32 gives 31; columns that are not
    // text, and widths of 0 or less, give 0.
    return text && column.width > 0 ? column.width - 1 : 0;
}

std::string widthCheckName(const TableDesc& table, const ColumnDesc& column) {
    return std::string(kWidthPrefix) + table.name + "." + column.name + ":" + std::to_string(declaredTextWidth(column));
}

std::optional<WidthCheck> findWidthCheck(std::string_view message) {
    const std::size_t at = message.find(kWidthPrefix);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view name = message.substr(at + kWidthPrefix.size());
    const std::size_t dot = name.find('.');
    // The colon is searched for only after the dot, so the name splits at its first dot and at the
    // first colon after it.
    const std::size_t colon = name.find(':', dot == std::string_view::npos ? 0 : dot);
    if (dot == std::string_view::npos || colon == std::string_view::npos) return std::nullopt;
    WidthCheck check{std::string(name.substr(0, dot)), std::string(name.substr(dot + 1, colon - dot - 1)), 0};
    const std::string_view digits = name.substr(colon + 1);
    if (std::from_chars(digits.data(), digits.data() + digits.size(), check.width).ec != std::errc{}) return std::nullopt;
    return check;
}

std::string textTooLongMessage(const WidthCheck& check) {
    return "text too long for column " + check.table + "." + check.column + " (at most " +
           std::to_string(check.width) + "): the statement would truncate it and was refused";
}

}  // namespace mmdb::db
