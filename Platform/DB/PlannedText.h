#pragma once

// The text of a statement the table layer builds, keyed so that a connection plans it once.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/DB/Sql/SqlToSqlite.h"
#include "Platform/DB/SqlText.h"
#include "Platform/DB/SqlValue.h"
#include "Platform/DB/TableDesc.h"

namespace mmdb::db {

// A statement the table layer builds from fixed text (SQLite's dialect) and the callers'
// fragments (SQL Server's dialect: WHERE, ORDER BY and SET texts). Its key holds the fixed text
// and each fragment's literal key (Sql/SqlToSqlite.h), so the connection plans it once (the
// translation, where each parameter's value comes from) and a repeated operation with other
// values only reads the literals of its fragments and binds them to the statement it prepared.
//
//   PlannedText text(&desc);
//   text.fixed("DELETE FROM T WHERE ");
//   text.fragment(where);              // views: the texts must outlive the statement's run
//   connection->executePlanned(text, tran);
class PlannedText {
public:
    explicit PlannedText(const TableDesc* own);
    ~PlannedText();
    PlannedText(const PlannedText&) = delete;
    PlannedText& operator=(const PlannedText&) = delete;

    void fixed(std::string_view text);
    // A text that never changes at this address (a column list of the row model): keyed by it.
    void fixedAt(const char* text);
    // A fixed text that the statement's shape key stands for (see shapeKey()): not keyed itself.
    void shaped(std::string_view text) { room_->pieces.push_back(Piece{text}); }
    // Keys every shaped() text of the statement at once: the caller makes sure that statements
    // with equal shape keys have equal shaped texts.
    template <std::size_t N>
    void shapeKey(const char (&bytes)[N]) { keyFixedPiece<N>('h', bytes); }
    void fragment(std::string_view text);
    // Whether a fragment holds no literal and is keyed by its own text.
    static bool literalFree(std::string_view text);
    // Values of the fixed text's own `?` parameters, bound before those of the fragments.
    void values(std::vector<SqlValue> values) { values_ = std::move(values); }

    // The statement as toNative() makes it, fragment by fragment (no plan).
    SqlText build() const;

private:
    friend class Connection;
    struct Piece {
        std::string_view text;
        bool fragment = false;
        std::uint32_t firstLiteral = 0;  // a fragment's literals in `literals`: [first, end)
        std::uint32_t endLiteral = 0;
    };
    // The text's working room, kept by its thread from one statement to the next.
    struct Room {
        std::vector<Piece> pieces;
        std::string key;
        std::vector<sql::Token> literals;  // of every fragment, in order
    };
    static std::vector<std::unique_ptr<Room>>& spareRooms();  // the thread's rooms not in use
    void keyPiece(char kind, std::string_view bytes);
    // The same for bytes of a size known while compiling (an address, a shape): the piece is
    // made whole first and keyed in one append.
    template <std::size_t N>
    void keyFixedPiece(char kind, const void* bytes) {
        constexpr auto length = static_cast<std::uint32_t>(N);
        char piece[1 + sizeof length + N];
        piece[0] = kind;
        std::memcpy(piece + 1, &length, sizeof length);
        std::memcpy(piece + 1 + sizeof length, bytes, N);
        room_->key.append(piece, sizeof piece);
    }

    const TableDesc* own_;
    std::unique_ptr<Room> room_;
    std::vector<SqlValue> values_;
    bool plannable_ = true;
};

}  // namespace mmdb::db
