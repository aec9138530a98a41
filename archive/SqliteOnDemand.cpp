// The programs reach SQLite through the definitions below of the SQLite calls the archive
// makes, linked in place of the library, which they load the first time one of them is
// called. A start that opens no archive (the desktop program's until its window shows, the
// text commands') so never loads SQLite, whose symbol look-ups cost the desktop program's
// start more instructions than any other library it needs no sooner.
//
// Only the calls that can come before SQLite has made anything (opening, closing nothing,
// the text of a result code) can meet an SQLite that cannot be used: opening then fails
// with SQLITE_CANTOPEN, whose text is the reason. Every other call is handed something
// SQLite made, so SQLite is loaded by then.

#include <dlfcn.h>
#include <sqlite3.h>

#include <string>

namespace kestrova::archive {
namespace {

// The library of the sqlite3.h the archive is built with: version 3 names it so.
constexpr const char* kSqliteName = "libsqlite3.so.0";

// The library's entry points with trouble, the reason SQLite cannot be used. Empty trouble means
// every pointer was found, since any miss or a failed dlopen sets it. Each pointer takes its type
// from the sqlite3.h declaration, so a forwarded call is checked against the header the archive is
// built with.
struct SqliteLibrary {
    decltype(&sqlite3_open_v2) openV2 = nullptr;
    decltype(&sqlite3_close) close = nullptr;
    decltype(&sqlite3_close_v2) closeV2 = nullptr;
    decltype(&sqlite3_errstr) errstr = nullptr;
    decltype(&sqlite3_errcode) errcode = nullptr;
    decltype(&sqlite3_system_errno) systemErrno = nullptr;
    decltype(&sqlite3_extended_result_codes) extendedResultCodes = nullptr;
    decltype(&sqlite3_busy_timeout) busyTimeout = nullptr;
    decltype(&sqlite3_busy_handler) busyHandler = nullptr;
    decltype(&sqlite3_db_readonly) dbReadonly = nullptr;
    decltype(&sqlite3_exec) exec = nullptr;
    decltype(&sqlite3_changes) changes = nullptr;
    decltype(&sqlite3_last_insert_rowid) lastInsertRowid = nullptr;
    decltype(&sqlite3_wal_checkpoint_v2) walCheckpointV2 = nullptr;
    decltype(&sqlite3_serialize) serialize = nullptr;
    decltype(&sqlite3_backup_init) backupInit = nullptr;
    decltype(&sqlite3_backup_step) backupStep = nullptr;
    decltype(&sqlite3_backup_finish) backupFinish = nullptr;
    decltype(&sqlite3_prepare_v2) prepareV2 = nullptr;
    decltype(&sqlite3_finalize) finalize = nullptr;
    decltype(&sqlite3_db_handle) dbHandle = nullptr;
    decltype(&sqlite3_step) step = nullptr;
    decltype(&sqlite3_reset) reset = nullptr;
    decltype(&sqlite3_clear_bindings) clearBindings = nullptr;
    decltype(&sqlite3_bind_parameter_index) bindParameterIndex = nullptr;
    decltype(&sqlite3_bind_int64) bindInt64 = nullptr;
    decltype(&sqlite3_bind_double) bindDouble = nullptr;
    decltype(&sqlite3_bind_null) bindNull = nullptr;
    decltype(&sqlite3_bind_text) bindText = nullptr;
    decltype(&sqlite3_bind_blob) bindBlob = nullptr;
    decltype(&sqlite3_column_type) columnType = nullptr;
    decltype(&sqlite3_column_int64) columnInt64 = nullptr;
    decltype(&sqlite3_column_double) columnDouble = nullptr;
    decltype(&sqlite3_column_blob) columnBlob = nullptr;
    decltype(&sqlite3_column_bytes) columnBytes = nullptr;
    // Empty when SQLite can be used; otherwise the first reason it cannot, which sqlite3_errstr
    // then returns for every code.
    std::string trouble;
};

// Looks up one entry point by name; a missing one leaves its pointer null and is named in trouble
// only when no earlier look-up failed, so the message names one call.
template <typename Call>
void FindSqliteCall(void* library, const char* name, Call& call, std::string& trouble) {
    call = reinterpret_cast<Call>(dlsym(library, name));
    if (call == nullptr && trouble.empty()) trouble = std::string(kSqliteName) + " lacks " + name;
}

SqliteLibrary LoadSqlite() {
    SqliteLibrary calls;
    // RTLD_NOW resolves the library's own symbols at once, so a library that cannot be linked
    // fails here rather than at a later call; RTLD_LOCAL keeps its symbols from resolving those of
    // libraries loaded after it.
    void* library = dlopen(kSqliteName, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        // dlerror is read right after the failing dlopen, before another dl call could replace its
        // message; the prefix keeps trouble nonempty even for a short reason.
        calls.trouble = std::string("SQLite cannot be loaded: ") + dlerror();
        return calls;
    }
    // The handle is not kept, and so never closed: the pointers below must stay valid for the
    // program's life.
    std::string& trouble = calls.trouble;
    // Every look-up runs even after one fails; trouble then names the earliest missing call in
    // this list, e.g. a library lacking sqlite3_serialize gives "libsqlite3.so.0 lacks
    // sqlite3_serialize".
    FindSqliteCall(library, "sqlite3_open_v2", calls.openV2, trouble);
    FindSqliteCall(library, "sqlite3_close", calls.close, trouble);
    FindSqliteCall(library, "sqlite3_close_v2", calls.closeV2, trouble);
    FindSqliteCall(library, "sqlite3_errstr", calls.errstr, trouble);
    FindSqliteCall(library, "sqlite3_errcode", calls.errcode, trouble);
    FindSqliteCall(library, "sqlite3_system_errno", calls.systemErrno, trouble);
    FindSqliteCall(library, "sqlite3_extended_result_codes", calls.extendedResultCodes, trouble);
    FindSqliteCall(library, "sqlite3_busy_timeout", calls.busyTimeout, trouble);
    FindSqliteCall(library, "sqlite3_busy_handler", calls.busyHandler, trouble);
    FindSqliteCall(library, "sqlite3_db_readonly", calls.dbReadonly, trouble);
    FindSqliteCall(library, "sqlite3_exec", calls.exec, trouble);
    FindSqliteCall(library, "sqlite3_changes", calls.changes, trouble);
    FindSqliteCall(library, "sqlite3_last_insert_rowid", calls.lastInsertRowid, trouble);
    FindSqliteCall(library, "sqlite3_wal_checkpoint_v2", calls.walCheckpointV2, trouble);
    FindSqliteCall(library, "sqlite3_serialize", calls.serialize, trouble);
    FindSqliteCall(library, "sqlite3_backup_init", calls.backupInit, trouble);
    FindSqliteCall(library, "sqlite3_backup_step", calls.backupStep, trouble);
    FindSqliteCall(library, "sqlite3_backup_finish", calls.backupFinish, trouble);
    FindSqliteCall(library, "sqlite3_prepare_v2", calls.prepareV2, trouble);
    FindSqliteCall(library, "sqlite3_finalize", calls.finalize, trouble);
    FindSqliteCall(library, "sqlite3_db_handle", calls.dbHandle, trouble);
    FindSqliteCall(library, "sqlite3_step", calls.step, trouble);
    FindSqliteCall(library, "sqlite3_reset", calls.reset, trouble);
    FindSqliteCall(library, "sqlite3_clear_bindings", calls.clearBindings, trouble);
    FindSqliteCall(library, "sqlite3_bind_parameter_index", calls.bindParameterIndex, trouble);
    FindSqliteCall(library, "sqlite3_bind_int64", calls.bindInt64, trouble);
    FindSqliteCall(library, "sqlite3_bind_double", calls.bindDouble, trouble);
    FindSqliteCall(library, "sqlite3_bind_null", calls.bindNull, trouble);
    FindSqliteCall(library, "sqlite3_bind_text", calls.bindText, trouble);
    FindSqliteCall(library, "sqlite3_bind_blob", calls.bindBlob, trouble);
    FindSqliteCall(library, "sqlite3_column_type", calls.columnType, trouble);
    FindSqliteCall(library, "sqlite3_column_int64", calls.columnInt64, trouble);
    FindSqliteCall(library, "sqlite3_column_double", calls.columnDouble, trouble);
    FindSqliteCall(library, "sqlite3_column_blob", calls.columnBlob, trouble);
    FindSqliteCall(library, "sqlite3_column_bytes", calls.columnBytes, trouble);
    // The struct is returned with whatever pointers were found even when trouble is set; only
    // sqlite3_open_v2 and sqlite3_errstr look at trouble, and every other forwarder calls its
    // pointer as it is.
    return calls;
}

// Loaded once, also when threads call at the same time.
const SqliteLibrary& Sqlite() {
    // A failed load is kept as well and never tried again while the program runs; every call then
    // sees the same trouble.
    static const SqliteLibrary calls = LoadSqlite();
    return calls;
}

}  // namespace
}  // namespace kestrova::archive

using kestrova::archive::Sqlite;

extern "C" {

// Forwards the open unless SQLite cannot be used; then it reports SQLITE_CANTOPEN with a null
// connection, so the caller's sqlite3_close of it returns at once and sqlite3_errstr of the code
// gives the reason.
int sqlite3_open_v2(const char* filename, sqlite3** ppDb, int flags, const char* zVfs) {
    if (!Sqlite().trouble.empty()) {
        *ppDb = nullptr;
        return SQLITE_CANTOPEN;
    }
    return Sqlite().openV2(filename, ppDb, flags, zVfs);
}

// Closing no connection, as after an open that failed, is harmless without SQLite too.
int sqlite3_close(sqlite3* db) {
    if (db == nullptr) return SQLITE_OK;
    // A non-null connection was made by a loaded SQLite, so the close pointer was found.
    return Sqlite().close(db);
}

// As sqlite3_close: a null connection returns SQLITE_OK before the library's pointer is asked for.
int sqlite3_close_v2(sqlite3* db) {
    if (db == nullptr) return SQLITE_OK;
    return Sqlite().closeV2(db);
}

// The reason SQLite cannot be used stands for the text of the code its open returned.
const char* sqlite3_errstr(int code) {
    // The trouble text stands for every code, not only SQLITE_CANTOPEN; its c_str stays valid
    // because the static struct lives as long as the program.
    if (!Sqlite().trouble.empty()) return Sqlite().trouble.c_str();
    return Sqlite().errstr(code);
}

// From here on no forwarder checks trouble: each is handed a connection, statement or backup that
// only a loaded SQLite could have made.
int sqlite3_errcode(sqlite3* db) {
    return Sqlite().errcode(db);
}

int sqlite3_system_errno(sqlite3* db) {
    return Sqlite().systemErrno(db);
}

int sqlite3_extended_result_codes(sqlite3* db, int onoff) {
    return Sqlite().extendedResultCodes(db, onoff);
}

// busy_timeout and busy_handler each replace the busy setting of the connection, so whichever is
// called last governs how a busy archive is waited for.
int sqlite3_busy_timeout(sqlite3* db, int ms) {
    return Sqlite().busyTimeout(db, ms);
}

int sqlite3_busy_handler(sqlite3* db, int (*handler)(void*, int), void* argument) {
    return Sqlite().busyHandler(db, handler, argument);
}

// Returns 1 for read-only, 0 for read-write and -1 when zDbName names no database of the
// connection.
int sqlite3_db_readonly(sqlite3* db, const char* zDbName) {
    return Sqlite().dbReadonly(db, zDbName);
}

// Callback, argument and error message are passed through unchanged; the archive's execute passes
// none of them.
int sqlite3_exec(sqlite3* db, const char* sql, int (*callback)(void*, int, char**, char**),
                 void* argument, char** errmsg) {
    return Sqlite().exec(db, sql, callback, argument, errmsg);
}

int sqlite3_changes(sqlite3* db) {
    return Sqlite().changes(db);
}

// The rowid of the connection's last successful INSERT; a statement that inserts nothing leaves it
// as it was.
sqlite3_int64 sqlite3_last_insert_rowid(sqlite3* db) {
    return Sqlite().lastInsertRowid(db);
}

// eMode chooses passive, full, restart or truncate; pnLog and pnCkpt may be null when the frame
// counts are not wanted.
int sqlite3_wal_checkpoint_v2(sqlite3* db, const char* zDb, int eMode, int* pnLog, int* pnCkpt) {
    return Sqlite().walCheckpointV2(db, zDb, eMode, pnLog, pnCkpt);
}

unsigned char* sqlite3_serialize(sqlite3* db, const char* zSchema, sqlite3_int64* piSize,
                                 unsigned int mFlags) {
    return Sqlite().serialize(db, zSchema, piSize, mFlags);
}

// A backup runs init, then step until SQLITE_DONE, then finish, which frees the backup object;
// each of these forwarders takes what the one before returned.
sqlite3_backup* sqlite3_backup_init(sqlite3* pDest, const char* zDestName, sqlite3* pSource,
                                    const char* zSourceName) {
    return Sqlite().backupInit(pDest, zDestName, pSource, zSourceName);
}

int sqlite3_backup_step(sqlite3_backup* p, int nPage) {
    return Sqlite().backupStep(p, nPage);
}

int sqlite3_backup_finish(sqlite3_backup* p) {
    return Sqlite().backupFinish(p);
}

int sqlite3_prepare_v2(sqlite3* db, const char* zSql, int nByte, sqlite3_stmt** ppStmt,
                       const char** pzTail) {
    return Sqlite().prepareV2(db, zSql, nByte, ppStmt, pzTail);
}

// Finalising a null statement is a harmless no-op in SQLite, so Statement's destructor may
// finalise after a prepare that made none.
int sqlite3_finalize(sqlite3_stmt* pStmt) {
    return Sqlite().finalize(pStmt);
}

sqlite3* sqlite3_db_handle(sqlite3_stmt* pStmt) {
    return Sqlite().dbHandle(pStmt);
}

int sqlite3_step(sqlite3_stmt* pStmt) {
    return Sqlite().step(pStmt);
}

int sqlite3_reset(sqlite3_stmt* pStmt) {
    return Sqlite().reset(pStmt);
}

// reset keeps a statement's bindings; Statement::reset clears them too, so no value bound for one
// row carries into the next.
int sqlite3_clear_bindings(sqlite3_stmt* pStmt) {
    return Sqlite().clearBindings(pStmt);
}

int sqlite3_bind_parameter_index(sqlite3_stmt* pStmt, const char* zName) {
    return Sqlite().bindParameterIndex(pStmt, zName);
}

int sqlite3_bind_int64(sqlite3_stmt* pStmt, int index, sqlite3_int64 value) {
    return Sqlite().bindInt64(pStmt, index, value);
}

int sqlite3_bind_double(sqlite3_stmt* pStmt, int index, double value) {
    return Sqlite().bindDouble(pStmt, index, value);
}

int sqlite3_bind_null(sqlite3_stmt* pStmt, int index) {
    return Sqlite().bindNull(pStmt, index);
}

// The destructor is handed to SQLite as is; with SQLITE_STATIC, as Statement passes, the text is
// not copied and must stay unchanged until the statement is reset, rebound or finalised.
int sqlite3_bind_text(sqlite3_stmt* pStmt, int index, const char* text, int n,
                      void (*destructor)(void*)) {
    return Sqlite().bindText(pStmt, index, text, n, destructor);
}

int sqlite3_bind_blob(sqlite3_stmt* pStmt, int index, const void* bytes, int n,
                      void (*destructor)(void*)) {
    return Sqlite().bindBlob(pStmt, index, bytes, n, destructor);
}

// Tells a NULL column from an empty blob, which sqlite3_column_blob cannot: it returns a null
// pointer for both.
int sqlite3_column_type(sqlite3_stmt* pStmt, int iCol) {
    return Sqlite().columnType(pStmt, iCol);
}

sqlite3_int64 sqlite3_column_int64(sqlite3_stmt* pStmt, int iCol) {
    return Sqlite().columnInt64(pStmt, iCol);
}

double sqlite3_column_double(sqlite3_stmt* pStmt, int iCol) {
    return Sqlite().columnDouble(pStmt, iCol);
}

// The pointer lies in SQLite's row and holds until the next step or reset; Statement::blob asks
// for it before sqlite3_column_bytes, the order that keeps the count true to the bytes.
const void* sqlite3_column_blob(sqlite3_stmt* pStmt, int iCol) {
    return Sqlite().columnBlob(pStmt, iCol);
}

// 0 for a NULL column, matching the null pointer sqlite3_column_blob gives, so Statement::blob and
// text return an empty result.
int sqlite3_column_bytes(sqlite3_stmt* pStmt, int iCol) {
    return Sqlite().columnBytes(pStmt, iCol);
}

}  // extern "C"
