#include "Platform/DB/Odbc/OdbcConnection.h"

#include <pthread.h>

#include <atomic>
#include <mutex>

#include "Platform/DB/Odbc/ConnectionString.h"
#include "Platform/DB/Odbc/OdbcApi.h"
#include "Platform/DB/Odbc/ServerErrors.h"
#include "Platform/DB/Odbc/Utf16.h"
#include "Platform/DB/ReturnCodes.h"

namespace mmdb::db::odbc {
namespace {

std::atomic<pid_t> knownProcess{0};

void forkedChild() { knownProcess.store(::getpid(), std::memory_order_relaxed); }

// Registered when the library loads, so every later fork() updates the id in its child.
[[maybe_unused]] const bool followsForks = [] {
    forkedChild();
    return ::pthread_atfork(nullptr, nullptr, forkedChild) == 0;
}();

// The process's ODBC environment (ODBC 3 behaviour), shared by the connections and freed after
// the last one.
std::shared_ptr<void> sharedEnvironment() {
    static std::mutex mutex;
    static std::weak_ptr<void> current;
    const std::lock_guard lock(mutex);
    if (auto environment = current.lock()) return environment;
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return nullptr;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    std::shared_ptr<void> environment(env, [](void* handle) { SQLFreeHandle(SQL_HANDLE_ENV, handle); });
    current = environment;
    return environment;
}

// Replaces every occurrence of the secret in a driver's message (none is expected; a driver
// that echoes its connection string must still not show the password).
void hideSecret(std::string& text, std::string_view secret) {
    if (secret.empty()) return;
    for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
        text.replace(at, secret.size(), "***");
}

}  // namespace

pid_t thisProcess() {
    const pid_t known = knownProcess.load(std::memory_order_relaxed);
    return known != 0 ? known : ::getpid();
}

OdbcConnection::~OdbcConnection() { disconnect(); }

int OdbcConnection::connect(std::string_view connectionString, std::string_view password) {
    disconnect();
    shown_ = hidePassword(password.empty() ? std::string(connectionString) : withPassword(connectionString, "***"));
    if (!environment_) environment_ = sharedEnvironment();
    if (!environment_) return fail(kConnectionFailed, "cannot connect to " + serverName(connectionString) +
                                                          ": the ODBC environment could not be made");
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, environment_.get(), &dbc)))
        return fail(kConnectionFailed, "cannot connect to " + serverName(connectionString) +
                                           ": no connection handle could be made");

    std::u16string wideText;
    if (password.empty()) {
        appendUtf16(wideText, connectionString);
    } else {
        std::string full = withPassword(connectionString, password);
        wideText.reserve(full.size() + 1);  // no reallocation leaves a copy behind
        appendUtf16(wideText, full);
        wipeSecret(full);
    }
    // The driver sets the process's locale while it connects, and setlocale() is not thread-safe:
    // the threads of a process connect one at a time.
    static std::mutex connecting;
    std::unique_lock oneConnects(connecting);
    const SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, wide(wideText), static_cast<SQLSMALLINT>(wideText.size()),
                                           nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    oneConnects.unlock();
    wipeSecret(wideText);
    if (!SQL_SUCCEEDED(rc)) {
        Diagnostic diagnostic = readDiagnostic(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        hideSecret(diagnostic.message, password);
        return fail(kConnectionFailed,
                    "cannot connect to " + serverName(connectionString) + ": " + diagnostic.message + " (SQLSTATE " +
                        diagnostic.sqlState + ")",
                    diagnostic.sqlState);
    }
    dbc_ = dbc;
    owner_ = thisProcess();
    ++generation_;
    autocommit_ = true;
    lost_ = false;
    resultsKeepTheirShape_ = false;
    readsBoundColumnsAgain_ = -1;
    return kOk;
}

void OdbcConnection::disconnect() {
    if (dbc_ == nullptr) return;
    if (!connected()) {
        // Ending the session, or even freeing a statement, would speak on the parent's socket.
        dbc_ = nullptr;
        plain_ = nullptr;
        ++generation_;
        return;
    }
    if (plain_ != nullptr) SQLFreeHandle(SQL_HANDLE_STMT, plain_);
    plain_ = nullptr;
    // An open transaction is rolled back, as the server would do when the connection goes.
    if (!autocommit_) SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
    SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    dbc_ = nullptr;
    ++generation_;
}

int OdbcConnection::execute(std::string_view sql) {
    if (!connected()) return fail(kConnectionFailed, "not connected to the database server");
    if (plain_ == nullptr && !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &plain_)))
        return failOn(SQL_HANDLE_DBC, dbc_, sql);
    wideSql_.clear();
    appendUtf16(wideSql_, sql);
    const SQLRETURN rc = SQLExecDirectW(plain_, wide(wideSql_), static_cast<SQLINTEGER>(wideSql_.size()));
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) return failOn(SQL_HANDLE_STMT, plain_, sql);
    SQLFreeStmt(plain_, SQL_CLOSE);
    return kOk;
}

bool OdbcConnection::readsBoundColumnsAgain() {
    if (readsBoundColumnsAgain_ < 0) {
        SQLUINTEGER extensions = 0;
        const bool known = connected() && SQL_SUCCEEDED(SQLGetInfoW(dbc_, SQL_GETDATA_EXTENSIONS, &extensions,
                                                                    sizeof extensions, nullptr));
        readsBoundColumnsAgain_ = known && (extensions & SQL_GD_BOUND) != 0 ? 1 : 0;
    }
    return readsBoundColumnsAgain_ == 1;
}

int OdbcConnection::setAutocommit(bool on) {
    if (!connected()) return fail(kConnectionFailed, "not connected to the database server");
    const auto value = on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
    if (!SQL_SUCCEEDED(SQLSetConnectAttrW(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(value), 0)))
        return failOn(SQL_HANDLE_DBC, dbc_, on ? "autocommit on" : "autocommit off");
    autocommit_ = on;
    return kOk;
}

int OdbcConnection::commit() { return endTransaction(true); }
int OdbcConnection::rollback() { return endTransaction(false); }

int OdbcConnection::endTransaction(bool commit) {
    if (!connected()) return fail(kConnectionFailed, "not connected to the database server");
    if (!SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, dbc_, commit ? SQL_COMMIT : SQL_ROLLBACK)))
        return failOn(SQL_HANDLE_DBC, dbc_, commit ? "COMMIT" : "ROLLBACK");
    return kOk;
}

int OdbcConnection::failOn(short handleType, void* handle, std::string_view statement) {
    const Diagnostic diagnostic = readDiagnostic(handleType, handle);
    ServerError error = mapServerError(diagnostic.sqlState, diagnostic.message, statement);
    if (error.code != kConnectionFailed && dbc_ != nullptr) {
        // A connection that died mid-call may be reported with a general SQLSTATE (the driver's
        // own savepoint before a statement, say): the driver knows it is gone.
        SQLUINTEGER dead = SQL_CD_FALSE;
        if (SQL_SUCCEEDED(SQLGetConnectAttrW(dbc_, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) && dead == SQL_CD_TRUE)
            error.code = kConnectionFailed;
    }
    if (error.code == kConnectionFailed) lost_ = true;
    return fail(error.code, std::move(error.text), diagnostic.sqlState);
}

int OdbcConnection::fail(int code, std::string text, std::string sqlState) {
    lastError_ = std::move(text);
    lastSqlState_ = std::move(sqlState);
    return code;
}

}  // namespace mmdb::db::odbc
