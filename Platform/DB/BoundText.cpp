/*
 * Applies the layer's text rule. checkText finds the bytes to bind and the first refused byte. The
 * message builders turn a refused offset into a failure text that shows the statement through the
 * log's redaction.
 */
#include "Platform/DB/BoundText.h"

#include <cstdio>

#include "Platform/DB/Dialect.h"
#include "Platform/Util/Utf8Sequence.h"

namespace mmdb::db {
namespace {

// Why the byte at `at` was refused: "byte 0xff at offset 2 is not UTF-8".
std::string refusedByte(std::string_view text, std::size_t at) {
    if (at >= text.size()) return "an incomplete character at offset " + std::to_string(at);
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte == 0) return "a NUL at offset " + std::to_string(at) + ", which no text holds";
    char hex[8];
    // The format writes "0x" and two hex digits, plus the terminating NUL, well within the 8-byte
    // buffer.
    std::snprintf(hex, sizeof hex, "0x%02x", byte);
    return std::string("byte ") + hex + " at offset " + std::to_string(at) + " is not UTF-8";
}

}  // namespace

TextCheck checkText(std::string_view text) {
    std::size_t at = 0;
    // Most texts are ASCII: one pass over them decides.
    while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80 && text[at] != '\0') ++at;
    while (at < text.size()) {
        // A NUL refuses the text wherever it stands, even before an incomplete tail.
        if (text[at] == '\0') return {text.size(), at};
        const Utf8Sequence next = utf8SequenceAt(text, at);
        // A sequence cut short ends the check: its bytes are dropped, so for "ab" followed by two
        // bytes of a three-byte character, length is 2 and nothing is refused.
        if (next.kind == Utf8Sequence::CutShort) return {at, TextCheck::kNone};
        // A malformed sequence refuses the text at its first byte.
        if (next.kind == Utf8Sequence::Malformed) return {text.size(), at};
        at += next.length;
    }
    return {text.size(), TextCheck::kNone};
}

std::size_t refusedStatementByte(std::string_view statement) {
    const TextCheck check = checkText(statement);
    if (check.refusedAt != TextCheck::kNone) return check.refusedAt;
    // A statement is never shortened, so a cut-short end is refused at the offset where that
    // sequence starts.
    return check.length < statement.size() ? check.length : TextCheck::kNone;
}

std::string refusedTextMessage(int parameter, std::string_view text, std::size_t at, std::string_view statement) {
    return "the text of parameter " + std::to_string(parameter) + " was refused (" + refusedByte(text, at) +
           "): a text is stored as given or refused, never changed [" + redactForLog(statement) + "]";
}

std::string refusedStatementMessage(std::string_view statement, std::size_t at) {
    return "the statement's text was refused (" + refusedByte(statement, at) + ") and was not run [" +
           redactForLog(statement) + "]";
}

}  // namespace mmdb::db
