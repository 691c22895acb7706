/*
 * Rewrites an SQL text for logging: Redactor tokenizes it and keeps one hidden_ flag per token.
 * run first lets three detectors set flags: a secret name followed by a comparison, a literal
 * followed by a comparison and a secret name, and an INSERT column list. It then joins the tokens,
 * writing each hidden literal as '***'. Unhidden tokens, trivia included, are copied verbatim.
 */
#include "Platform/DB/Sql/SqlRedact.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "Platform/DB/Sql/SqlTokenizer.h"

namespace mmdb::db::sql {
namespace {

// Returned by nextSig and prevSig when no significant token lies in that direction; every caller
// checks it before indexing.
constexpr std::size_t npos = static_cast<std::size_t>(-1);

bool isWord(const Token& t, std::string_view word) {
    return t.kind == TokenKind::Identifier && equalsIgnoreCase(t.text, word);
}
bool isOp(const Token& t, std::string_view op) { return t.kind == TokenKind::Operator && t.text == op; }

std::size_t nextSig(const std::vector<Token>& v, std::size_t i) {
    for (std::size_t j = i + 1; j < v.size(); ++j)
        if (!isTrivia(v[j])) return j;
    return npos;
}
// Index i itself is excluded; the j-- > 0 form stops at index 0 without wrapping.
std::size_t prevSig(const std::vector<Token>& v, std::size_t i) {
    for (std::size_t j = i; j-- > 0;)
        if (!isTrivia(v[j])) return j;
    return npos;
}

bool isLiteral(const Token& t) {
    return t.kind == TokenKind::String || t.kind == TokenKind::NString || t.kind == TokenKind::Number;
}

// Besides plain comparisons, the compound assignments of UPDATE SET and the word LIKE count, so
// Password += 'x' and Password LIKE 'x%' are both caught.
bool isComparison(const std::vector<Token>& v, std::size_t i) {
    static constexpr std::array<std::string_view, 14> kOps = {
        "=", "==", "<>", "!=", "<", ">", "<=", ">=", "!<", "!>", "+=", "|=", "&=", "-=",
    };
    const Token& t = v[i];
    return (t.kind == TokenKind::Operator && std::find(kOps.begin(), kOps.end(), t.text) != kOps.end()) ||
           isWord(t, "LIKE");
}

bool isSecretName(const Token& t) {
    if (t.kind == TokenKind::Identifier) return isSecretColumnName(t.text);
    // A quoted name such as [UserPassword] is checked without its first and last character.
    if (t.kind == TokenKind::QuotedIdentifier && t.text.size() >= 2)
        return isSecretColumnName(t.text.substr(1, t.text.size() - 2));
    return false;
}

class Redactor {
public:
    explicit Redactor(std::string_view sql) : tokens_(tokenize(sql)), hidden_(tokens_.size(), false) {}

    std::string run() {
        // One token can trigger several detectors; flags only turn on, so overlaps are harmless.
        // UPDATE u SET Password = 'x' WHERE id = 5 becomes UPDATE u SET Password = '***' WHERE id
        // = 5.
        for (std::size_t i = 0; i < tokens_.size(); ++i) {
            if (isSecretName(tokens_[i])) hideAfterColumn(i);
            if (isLiteral(tokens_[i])) hideBeforeColumn(i);
            if (isWord(tokens_[i], "INSERT")) hideInsertValues(i);
        }
        std::string out;
        for (std::size_t i = 0; i < tokens_.size(); ++i) {
            if (!hidden_[i])
                out += tokens_[i].text;
            else if (isLiteral(tokens_[i]))
                out += "'***'";
            // a hidden sign disappears with its number
        }
        return out;
    }

private:
    // Hides a value expression starting at `i`: [sign] literal { (+ | '||') [sign] literal }.
    void hideValue(std::size_t i) {
        // A sign is hidden only when a number follows it, so Password = -5 gives Password = '***'.
        // For 'a' + 'b' or 'a' || 'b' both literals are hidden and the operator kept. A
        // non-literal ends the walk, so Password = col is left alone.
        while (i != npos) {
            if (isOp(tokens_[i], "-") || isOp(tokens_[i], "+")) {
                const std::size_t lit = nextSig(tokens_, i);
                if (lit == npos || tokens_[lit].kind != TokenKind::Number) return;
                hidden_[i] = true;
                i = lit;
            }
            if (!isLiteral(tokens_[i])) return;
            hidden_[i] = true;
            const std::size_t op = nextSig(tokens_, i);
            if (op == npos || !(isOp(tokens_[op], "+") || isOp(tokens_[op], "||"))) return;
            i = nextSig(tokens_, op);
        }
    }

    // Every literal up to the ')' closing the '(' at `open`.
    void hideAllUntilClose(std::size_t open) {
        // The '(' at open makes depth 1; literals in nested parentheses are hidden too, and with
        // no matching ')' every literal to the end is.
        int depth = 0;
        for (std::size_t j = open; j < tokens_.size(); ++j) {
            if (isOp(tokens_[j], "(")) ++depth;
            if (isOp(tokens_[j], ")") && --depth == 0) return;
            if (isLiteral(tokens_[j])) hidden_[j] = true;
        }
    }

    void hideAfterColumn(std::size_t column) {
        std::size_t op = nextSig(tokens_, column);
        if (op == npos) return;
        // NOT is stepped over so NOT IN and NOT LIKE behave as IN and LIKE.
        if (isWord(tokens_[op], "NOT")) {
            op = nextSig(tokens_, op);
            if (op == npos) return;
        }
        if (isWord(tokens_[op], "IN")) {
            const std::size_t open = nextSig(tokens_, op);
            if (open != npos && isOp(tokens_[open], "(")) hideAllUntilClose(open);
            return;
        }
        if (isComparison(tokens_, op)) hideValue(nextSig(tokens_, op));
    }

    // 'x' = Password: the literal sits before the comparison.
    void hideBeforeColumn(std::size_t literal) {
        const std::size_t op = nextSig(tokens_, literal);
        if (op == npos || !isComparison(tokens_, op)) return;
        const std::size_t column = nextSig(tokens_, op);
        if (column == npos || !isSecretName(tokens_[column])) return;
        hidden_[literal] = true;
        // A sign directly before a number goes with it: -5 = Password hides both tokens.
        const std::size_t sign = prevSig(tokens_, literal);
        if (sign != npos && tokens_[literal].kind == TokenKind::Number &&
            (isOp(tokens_[sign], "-") || isOp(tokens_[sign], "+")))
            hidden_[sign] = true;
    }

    // INSERT [INTO] name (columns) VALUES (values) [, (values) ...]
    void hideInsertValues(std::size_t insert) {
        std::size_t i = nextSig(tokens_, insert);
        if (i != npos && isWord(tokens_[i], "INTO")) i = nextSig(tokens_, i);
        // The table name, possibly qualified.
        while (i != npos && (tokens_[i].kind == TokenKind::Identifier || tokens_[i].kind == TokenKind::QuotedIdentifier ||
                             isOp(tokens_[i], ".")))
            i = nextSig(tokens_, i);
        // Only the form with a parenthesised column list is handled; anything else leaves the text
        // alone.
        if (i == npos || !isOp(tokens_[i], "(")) return;

        // One flag per comma-separated column place, true when any secret name appears in it: (a,
        // Password, c) gives {false, true, false}.
        std::vector<bool> secret;
        bool current = false;
        for (i = nextSig(tokens_, i); i != npos && !isOp(tokens_[i], ")"); i = nextSig(tokens_, i)) {
            if (isOp(tokens_[i], ",")) {
                secret.push_back(current);
                current = false;
            } else if (isSecretName(tokens_[i])) {
                current = true;
            }
        }
        if (i == npos) return;
        secret.push_back(current);

        i = nextSig(tokens_, i);
        if (i == npos || !isWord(tokens_[i], "VALUES")) return;
        // Only commas at depth 1 advance the place, so a call's arguments stay in one place, and
        // any literal at any depth in a secret place is hidden. With {false, true, false}, VALUES
        // (1, 'x', 3) hides only 'x'. Places beyond the column count are never hidden.
        for (i = nextSig(tokens_, i); i != npos && isOp(tokens_[i], "("); ) {
            std::size_t position = 0;
            int depth = 0;
            std::size_t j = i;
            for (; j < tokens_.size(); ++j) {
                const Token& t = tokens_[j];
                if (isOp(t, "(")) ++depth;
                if (isOp(t, ")") && --depth == 0) break;
                if (depth == 1 && isOp(t, ",")) ++position;
                else if (isLiteral(t) && position < secret.size() && secret[position]) hidden_[j] = true;
            }
            // An unclosed group ends the walk; groups continue only while separated by commas.
            if (j >= tokens_.size()) return;
            i = nextSig(tokens_, j);
            if (i == npos || !isOp(tokens_[i], ",")) return;
            i = nextSig(tokens_, i);
        }
    }

    std::vector<Token> tokens_;
    std::vector<bool> hidden_;
};

}  // namespace

bool isSecretColumnName(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The test is a substring match after lowering ASCII letters, so HwEncKey and client_password
    // both qualify.
    return lower.find("password") != std::string::npos || lower.find("key") != std::string::npos;
}

std::string redactSecrets(std::string_view sql) { return Redactor(sql).run(); }

}  // namespace mmdb::db::sql
