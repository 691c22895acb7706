/*
 * Collects a statement's pieces as views, together with a byte key over them, in a working room
 * borrowed from a per-thread pool and returned on destruction. Each keyed piece appends a kind
 * byte, a 32-bit length and its bytes. Fragments contribute their literal key and record which of
 * the extracted literals are theirs. build() joins the pieces, translating each fragment with
 * toNative() and appending its parameters after the fixed text's values.
 */
#include "Platform/DB/PlannedText.h"

#include "Platform/DB/Dialect.h"

namespace mmdb::db {
namespace {

constexpr std::size_t kMaxSpareRooms = 8;  // rooms kept per thread

}  // namespace

std::vector<std::unique_ptr<PlannedText::Room>>& PlannedText::spareRooms() {
    thread_local std::vector<std::unique_ptr<Room>> spare;
    return spare;
}

void PlannedText::keyPiece(char kind, std::string_view bytes) {
    // Kind and length before the bytes: no two different piece lists give one key.
    const auto length = static_cast<std::uint32_t>(bytes.size());
    // E.g. fixed("WHERE") appends 'f', the length 5 in four host-order bytes, then the five bytes:
    // ten bytes in all.
    char head[1 + sizeof length];
    head[0] = kind;
    std::memcpy(head + 1, &length, sizeof length);
    room_->key.append(head, sizeof head).append(bytes);
}

PlannedText::PlannedText(const TableDesc* own) : own_(own) {
    auto& spare = spareRooms();
    if (spare.empty()) {
        room_ = std::make_unique<Room>();
        room_->pieces.reserve(8);
        room_->key.reserve(160);
    } else {
        // A reused room was emptied by the destructor that gave it back, and it keeps its
        // capacity.
        room_ = std::move(spare.back());
        spare.pop_back();
    }
    // The statement's own table decides which of its columns hold time stamps.
    keyFixedPiece<sizeof own_>('o', &own_);
}

PlannedText::~PlannedText() {
    auto& spare = spareRooms();
    if (spare.size() >= kMaxSpareRooms) return;
    room_->pieces.clear();
    room_->key.clear();
    room_->literals.clear();
    spare.push_back(std::move(room_));
}

void PlannedText::fixed(std::string_view text) {
    room_->pieces.push_back(Piece{text});
    keyPiece('f', text);
}

void PlannedText::fixedAt(const char* text) {
    const std::string_view view(text);
    room_->pieces.push_back(Piece{view});
    // The view's own bytes (pointer and size) are keyed, not the text, so equal texts at different
    // addresses give different keys.
    keyPiece('a', std::string_view(reinterpret_cast<const char*>(&view), sizeof view));  // address and length
}

void PlannedText::fragment(std::string_view text) {
    std::string& key = room_->key;
    std::vector<sql::Token>& literals = room_->literals;
    const std::size_t head = key.size();
    // A zero length is written first and patched below once literalKey() has appended its bytes; a
    // failed literal key leaves the piece well formed but marks the statement unplannable.
    keyPiece('w', {});
    const auto first = static_cast<std::uint32_t>(literals.size());
    if (!sql::literalKey(text, key, literals)) plannable_ = false;
    const auto length = static_cast<std::uint32_t>(key.size() - head - 1 - sizeof(std::uint32_t));
    std::memcpy(key.data() + head + 1, &length, sizeof length);
    room_->pieces.push_back(Piece{text, true, first, static_cast<std::uint32_t>(literals.size())});
}

bool PlannedText::literalFree(std::string_view text) {
    std::string key;
    std::vector<sql::Token> literals;
    return sql::literalKey(text, key, literals) && literals.empty() && key == text;
}

SqlText PlannedText::build() const {
    SqlText out{{}, values_};
    for (const Piece& piece : room_->pieces) {
        if (!piece.fragment) {
            out.sql += piece.text;
            continue;
        }
        SqlText native = toNative(piece.text, own_);
        out.sql += native.sql;
        for (SqlValue& value : native.parameters) out.parameters.push_back(std::move(value));
    }
    return out;
}

}  // namespace mmdb::db
