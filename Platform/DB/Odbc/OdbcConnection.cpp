#include "Platform/DB/Odbc/OdbcConnection.h"

#include <pthread.h>

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "Platform/DB/Odbc/ConnectionSocket.h"
#include "Platform/DB/Odbc/ConnectionString.h"
#include "Platform/DB/Odbc/OdbcApi.h"
#include "Platform/DB/Odbc/ServerErrors.h"
#include "Platform/DB/Odbc/Utf16.h"
#include "Platform/DB/Postgres/PostgresStatements.h"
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

// Guards the shared environment below.
std::mutex environmentMutex;
// The driver sets the process's locale while it connects, and setlocale() is not thread-safe:
// the threads of a process connect one at a time.
std::mutex connectingMutex;

// The process's ODBC environment (ODBC 3 behaviour), shared by the connections and freed after
// the last one.
std::shared_ptr<void> sharedEnvironment() {
    static std::weak_ptr<void> current;
    const std::lock_guard lock(environmentMutex);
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

// What the library asks of the client library for a server that stops answering: TCP keepalive
// probes find a host or network that is gone within about two minutes of silence, and
// unacknowledged data ends the connection after two minutes. A caller's pqopt or the driver's own
// keys (KeepaliveTime, KeepaliveInterval) win over these. A data source (DSN) may hold a pqopt of
// its own, which any pqopt of the text would replace whole: it is then left as it is.
constexpr std::string_view kClientOptions =
    "keepalives=1 keepalives_idle=60 keepalives_interval=10 keepalives_count=6 tcp_user_timeout=120000";

// Over a Unix socket, only the sockets the process opened while connecting tell the session's
// apart (ConnectionSocket.h), so the library's connections over one are made one at a time: each
// waits for the one before at most its own login time-out, then connects anyway (its socket may
// then stay unwatched). Over TCP the server's account of the session is enough; a data source
// (DSN) may name either.
class UnixConnects {
public:
    std::mutex& mutex() { return mutex_; }
    // Answers whether the turn was taken (then left with leave()).
    bool take(std::chrono::seconds wait) {
        const auto until = std::chrono::steady_clock::now() + wait;
        while (!mutex_.try_lock()) {
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    void leave() { mutex_.unlock(); }

private:
    std::mutex mutex_;
};
UnixConnects unixConnects;

// The connect path's locks are held across fork(), so a child never inherits one locked by a
// thread it does not have (a fork waits for a connect under way, at most its login time-out).
void lockConnects() {
    environmentMutex.lock();
    unixConnects.mutex().lock();
    connectingMutex.lock();
}
void unlockConnects() {
    connectingMutex.unlock();
    unixConnects.mutex().unlock();
    environmentMutex.unlock();
}
[[maybe_unused]] const bool connectsFollowForks = ::pthread_atfork(lockConnects, unlockConnects, unlockConnects) == 0;

bool mayUseUnixSocket(std::string_view connectionString) {
    if (attributeValue(connectionString, "DSN")) return true;
    std::optional<std::string> host = attributeValue(connectionString, "Servername");
    if (!host) host = attributeValue(connectionString, "Server");
    return !host || host->empty() || host->front() == '/' || host->front() == '@';
}

// The driver's rollback of a failed statement is off ("7.4-0": its only protocol, and no rollback
// of its own), whatever the text or a data source says: the connection undoes a failed statement
// itself (its statement point, StatementPoint.cpp).
constexpr std::string_view kDriverProtocol = "7.4-0";

std::string withLibraryOptions(std::string_view connectionString) {
    std::string text = withAttribute(connectionString, "Protocol", kDriverProtocol);
    if (attributeValue(text, "DSN") && !attributeValue(text, "pqopt")) return text;
    return withClientOptions(text, kClientOptions);
}

}  // namespace

pid_t thisProcess() {
    const pid_t known = knownProcess.load(std::memory_order_relaxed);
    return known != 0 ? known : ::getpid();
}

OdbcConnection::~OdbcConnection() { disconnect(); }

int OdbcConnection::connect(std::string_view connectionString, std::string_view password, int loginTimeoutSeconds) {
    disconnect();
    if (std::string why; !checkConnectionString(connectionString, why)) {
        shown_ = hidePassword(connectionString);
        return fail(kConnectionFailed,
                    "cannot connect to " + serverName(connectionString) + ": the connection string is refused: " + why);
    }
    const std::string target = withLibraryOptions(connectionString);
    shown_ = hidePassword(password.empty() ? target : withPassword(target, "***"));
    if (!environment_) environment_ = sharedEnvironment();
    if (!environment_) return fail(kConnectionFailed, "cannot connect to " + serverName(connectionString) +
                                                          ": the ODBC environment could not be made");
    std::u16string wideText;
    if (password.empty()) {
        appendUtf16(wideText, target);
    } else {
        std::string full = withPassword(target, password);
        wideText.reserve(full.size() + 1);  // no reallocation leaves a copy behind
        appendUtf16(wideText, full);
        wipeSecret(full);
    }
    if (wideText.size() > kMostConnectionStringUnits) {
        const std::size_t units = wideText.size();
        wipeSecret(wideText);
        return fail(kConnectionFailed, "cannot connect to " + serverName(connectionString) +
                                           ": the connection string is " + std::to_string(units) +
                                           " characters long with the password; the ODBC call takes at most " +
                                           std::to_string(kMostConnectionStringUnits));
    }
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, environment_.get(), &dbc))) {
        wipeSecret(wideText);
        return fail(kConnectionFailed, "cannot connect to " + serverName(connectionString) +
                                           ": no connection handle could be made");
    }
    // The attempt, TLS and password exchange included, gives up after the login time-out (the
    // client library's least is 2 s).
    const auto loginTimeout = static_cast<SQLULEN>(std::max(loginTimeoutSeconds, 2));
    SQLSetConnectAttrW(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(loginTimeout), 0);
    const bool ownTurn =
        mayUseUnixSocket(connectionString) && unixConnects.take(std::chrono::seconds(loginTimeout));
    const SocketInodes before = socketInodes();
    std::unique_lock oneConnects(connectingMutex);
    const SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, wide(wideText), static_cast<SQLSMALLINT>(wideText.size()),
                                           nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    oneConnects.unlock();
    wipeSecret(wideText);
    if (!SQL_SUCCEEDED(rc)) {
        if (ownTurn) unixConnects.leave();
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
    const int socket = sessionSocket(before);
    if (ownTurn) unixConnects.leave();
    // Registered after the turn is left: fork() takes the watch's registry before the connect
    // path's locks, so the registry is never taken while one of them is held.
    watch_.start(socket);
    ++generation_;
    autocommit_ = true;
    forgetStatementPoint();
    transactionFailure_.clear();
    lost_ = false;
    resultsKeepTheirShape_ = false;
    readsBoundColumnsAgain_ = -1;
    return kOk;
}

void OdbcConnection::disconnect() {
    if (dbc_ == nullptr) return;
    if (!connected()) {
        // Ending the session, or even freeing a statement, would speak on the parent's socket.
        // The watch's own descriptor is closed, never shut down: the socket is the parent's too.
        watch_.stop();
        dbc_ = nullptr;
        plain_ = nullptr;
        ++generation_;
        return;
    }
    if (plain_ != nullptr) SQLFreeHandle(SQL_HANDLE_STMT, plain_);
    plain_ = nullptr;
    {
        // A server that no longer answers must not hold the goodbye either.
        const auto watch = watched();
        // An open transaction is rolled back, as the server would do when the connection goes.
        if (!autocommit_) SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
        SQLDisconnect(dbc_);
    }
    watch_.stop();
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    dbc_ = nullptr;
    ++generation_;
}

int OdbcConnection::execute(std::string_view sql) {
    if (const int rc = beforeStatement(&plain_); rc != kOk) return rc;
    const int rc = run(sql);
    if (rc == kOk) statementRan(&plain_);
    else statementFailed(&plain_);
    return rc;
}

int OdbcConnection::transactionCommand(std::string_view sql) {
    forgetStatementPoint();
    return run(sql);
}

int OdbcConnection::run(std::string_view sql) {
    if (!connected()) return fail(kConnectionFailed, "not connected to the database server");
    if (plain_ == nullptr && !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &plain_)))
        return failOn(SQL_HANDLE_DBC, dbc_, sql);
    wideSql_.clear();
    appendUtf16(wideSql_, sql);
    const auto watch = watched();
    const SQLRETURN rc = SQLExecDirectW(plain_, wide(wideSql_), static_cast<SQLINTEGER>(wideSql_.size()));
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) return failOn(SQL_HANDLE_STMT, plain_, sql);
    SQLFreeStmt(plain_, SQL_CLOSE);
    return kOk;
}

bool OdbcConnection::queryRow(std::string_view sql, std::vector<std::optional<std::string>>& columns) {
    if (plain_ == nullptr && !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &plain_))) return false;
    wideSql_.clear();
    appendUtf16(wideSql_, sql);
    SQLSMALLINT count = 0;
    bool read = SQL_SUCCEEDED(SQLExecDirectW(plain_, wide(wideSql_), static_cast<SQLINTEGER>(wideSql_.size()))) &&
                SQL_SUCCEEDED(SQLNumResultCols(plain_, &count)) && SQL_SUCCEEDED(SQLFetch(plain_));
    columns.assign(read ? static_cast<std::size_t>(count) : 0, std::nullopt);
    for (SQLSMALLINT column = 1; read && column <= count; ++column) {
        char text[512];
        SQLLEN indicator = 0;
        read = SQL_SUCCEEDED(SQLGetData(plain_, static_cast<SQLUSMALLINT>(column), SQL_C_CHAR, text, sizeof text, &indicator));
        if (read && indicator != SQL_NULL_DATA && indicator >= 0 && static_cast<std::size_t>(indicator) < sizeof text)
            columns[static_cast<std::size_t>(column - 1)] = std::string(text, static_cast<std::size_t>(indicator));
    }
    SQLFreeStmt(plain_, SQL_CLOSE);
    return read;
}

int OdbcConnection::sessionSocket(const SocketInodes& before) {
    std::vector<std::optional<std::string>> facts;
    if (!queryRow(postgres::kSessionEndpointSql, facts) || facts.size() != 4) return -1;
    const auto number = [](const std::optional<std::string>& text) { return text ? std::atoi(text->c_str()) : -1; };
    SessionEndpoint endpoint;
    endpoint.serverAddress = facts[0].value_or("");
    endpoint.serverPort = number(facts[1]);
    endpoint.clientPort = number(facts[2]);
    if (endpoint.serverAddress.empty()) endpoint.socketFileName = facts[3].value_or("");
    return claimSessionSocket(before, endpoint);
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
    const auto watch = watched();
    if (!SQL_SUCCEEDED(SQLSetConnectAttrW(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(value), 0)))
        return failOn(SQL_HANDLE_DBC, dbc_, on ? "autocommit on" : "autocommit off");
    autocommit_ = on;
    forgetStatementPoint();
    transactionFailure_.clear();
    return kOk;
}

int OdbcConnection::commit() { return endTransaction(true); }
int OdbcConnection::rollback() { return endTransaction(false); }

int OdbcConnection::endTransaction(bool commit) {
    if (!connected()) return fail(kConnectionFailed, "not connected to the database server");
    const auto watch = watched();
    forgetStatementPoint();
    const std::string failure = std::exchange(transactionFailure_, {});
    // The server would answer the commit of a failed transaction with a rollback, as a success.
    if (commit && !failure.empty()) {
        SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
        return fail(kServerError, "the transaction is rolled back: a statement failed after others had run, and "
                                  "could not be undone alone (" + failure + ")");
    }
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
    if (watch_.late()) {
        error.code = kConnectionFailed;
        error.text = "the server did not answer within " + std::to_string(watch_.limit().count()) +
                     " ms: the connection is ended (" + error.text + ")";
    }
    if (error.code == kConnectionFailed) {
        lost_ = true;
        // The session is gone: the watch's descriptor no longer holds its socket open.
        watch_.stop();
    }
    return fail(error.code, std::move(error.text), diagnostic.sqlState);
}

int OdbcConnection::fail(int code, std::string text, std::string sqlState) {
    lastError_ = std::move(text);
    lastSqlState_ = std::move(sqlState);
    return code;
}

}  // namespace mmdb::db::odbc
