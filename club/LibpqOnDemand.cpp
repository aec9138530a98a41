// The programs reach libpq through the definitions below of the libpq calls the club makes,
// linked in place of the library, which they load the first time one of them is called. A
// start that never reaches a club (most starts) so never loads libpq and the twenty
// libraries it brings (TLS, Kerberos, LDAP), whose loading and set-up took as many
// instructions as the rest of the desktop program's start-up linking.
//
// Only the calls that begin with libpq (connecting and reading an address) can meet a
// libpq that cannot be used; they then answer as for a failed connection and a faulty
// address, with the reason. Every other call is handed something libpq made, so libpq is
// loaded by then.

#include "club/LibpqOnDemand.h"

#include <dlfcn.h>
#include <libpq-fe.h>

#include <cstdlib>
#include <cstring>

namespace kestrova::club {
namespace {

// The library of the libpq-fe.h the club is built with: its major version has stayed 5
// since PostgreSQL 8.0.
constexpr const char* kLibpqName = "libpq.so.5";

struct Libpq {
    decltype(&PQconnectdbParams) connectdbParams = nullptr;
    decltype(&PQconnectStartParams) connectStartParams = nullptr;
    decltype(&PQconnectPoll) connectPoll = nullptr;
    decltype(&PQsocket) socket = nullptr;
    decltype(&PQstatus) status = nullptr;
    decltype(&PQerrorMessage) errorMessage = nullptr;
    decltype(&PQfinish) finish = nullptr;
    decltype(&PQexec) exec = nullptr;
    decltype(&PQexecParams) execParams = nullptr;
    decltype(&PQprepare) prepare = nullptr;
    decltype(&PQexecPrepared) execPrepared = nullptr;
    decltype(&PQresultStatus) resultStatus = nullptr;
    decltype(&PQresultErrorMessage) resultErrorMessage = nullptr;
    decltype(&PQresultErrorField) resultErrorField = nullptr;
    decltype(&PQntuples) ntuples = nullptr;
    decltype(&PQfformat) fformat = nullptr;
    decltype(&PQgetvalue) getvalue = nullptr;
    decltype(&PQgetlength) getlength = nullptr;
    decltype(&PQgetisnull) getisnull = nullptr;
    decltype(&PQcmdTuples) cmdTuples = nullptr;
    decltype(&PQclear) clear = nullptr;
    decltype(&PQfreemem) freemem = nullptr;
    decltype(&PQconninfoParse) conninfoParse = nullptr;
    decltype(&PQconninfoFree) conninfoFree = nullptr;
    std::string trouble;
};

template <typename Call>
void Find(void* library, const char* name, Call& call, std::string& trouble) {
    call = reinterpret_cast<Call>(dlsym(library, name));
    if (call == nullptr && trouble.empty()) trouble = std::string(kLibpqName) + " lacks " + name;
}

Libpq Load() {
    Libpq pq;
    void* library = dlopen(kLibpqName, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        pq.trouble = std::string("libpq cannot be loaded: ") + dlerror();
        return pq;
    }
    Find(library, "PQconnectdbParams", pq.connectdbParams, pq.trouble);
    Find(library, "PQconnectStartParams", pq.connectStartParams, pq.trouble);
    Find(library, "PQconnectPoll", pq.connectPoll, pq.trouble);
    Find(library, "PQsocket", pq.socket, pq.trouble);
    Find(library, "PQstatus", pq.status, pq.trouble);
    Find(library, "PQerrorMessage", pq.errorMessage, pq.trouble);
    Find(library, "PQfinish", pq.finish, pq.trouble);
    Find(library, "PQexec", pq.exec, pq.trouble);
    Find(library, "PQexecParams", pq.execParams, pq.trouble);
    Find(library, "PQprepare", pq.prepare, pq.trouble);
    Find(library, "PQexecPrepared", pq.execPrepared, pq.trouble);
    Find(library, "PQresultStatus", pq.resultStatus, pq.trouble);
    Find(library, "PQresultErrorMessage", pq.resultErrorMessage, pq.trouble);
    Find(library, "PQresultErrorField", pq.resultErrorField, pq.trouble);
    Find(library, "PQntuples", pq.ntuples, pq.trouble);
    Find(library, "PQfformat", pq.fformat, pq.trouble);
    Find(library, "PQgetvalue", pq.getvalue, pq.trouble);
    Find(library, "PQgetlength", pq.getlength, pq.trouble);
    Find(library, "PQgetisnull", pq.getisnull, pq.trouble);
    Find(library, "PQcmdTuples", pq.cmdTuples, pq.trouble);
    Find(library, "PQclear", pq.clear, pq.trouble);
    Find(library, "PQfreemem", pq.freemem, pq.trouble);
    Find(library, "PQconninfoParse", pq.conninfoParse, pq.trouble);
    Find(library, "PQconninfoFree", pq.conninfoFree, pq.trouble);
    return pq;
}

// Loaded once, also when threads call at the same time.
const Libpq& Pq() {
    static const Libpq pq = Load();
    return pq;
}

}  // namespace

std::string LibpqTrouble() {
    return Pq().trouble;
}

}  // namespace kestrova::club

using kestrova::club::Pq;

extern "C" {

PGconn* PQconnectdbParams(const char* const* keywords, const char* const* values,
                          int expand_dbname) {
    if (!Pq().trouble.empty()) return nullptr;
    return Pq().connectdbParams(keywords, values, expand_dbname);
}

PGconn* PQconnectStartParams(const char* const* keywords, const char* const* values,
                             int expand_dbname) {
    if (!Pq().trouble.empty()) return nullptr;
    return Pq().connectStartParams(keywords, values, expand_dbname);
}

PQconninfoOption* PQconninfoParse(const char* conninfo, char** errmsg) {
    if (!Pq().trouble.empty()) {
        // Freed with PQfreemem, as libpq's reasons are.
        if (errmsg != nullptr) *errmsg = strdup(Pq().trouble.c_str());
        return nullptr;
    }
    return Pq().conninfoParse(conninfo, errmsg);
}

void PQfreemem(void* ptr) {
    if (!Pq().trouble.empty()) {
        std::free(ptr);
        return;
    }
    Pq().freemem(ptr);
}

ConnStatusType PQstatus(const PGconn* conn) {
    return Pq().status(conn);
}

PostgresPollingStatusType PQconnectPoll(PGconn* conn) {
    return Pq().connectPoll(conn);
}

int PQsocket(const PGconn* conn) {
    return Pq().socket(conn);
}

char* PQerrorMessage(const PGconn* conn) {
    return Pq().errorMessage(conn);
}

void PQfinish(PGconn* conn) {
    Pq().finish(conn);
}

PGresult* PQexec(PGconn* conn, const char* query) {
    return Pq().exec(conn, query);
}

PGresult* PQexecParams(PGconn* conn, const char* command, int nParams, const Oid* paramTypes,
                       const char* const* paramValues, const int* paramLengths,
                       const int* paramFormats, int resultFormat) {
    return Pq().execParams(conn, command, nParams, paramTypes, paramValues, paramLengths,
                           paramFormats, resultFormat);
}

PGresult* PQprepare(PGconn* conn, const char* stmtName, const char* query, int nParams,
                    const Oid* paramTypes) {
    return Pq().prepare(conn, stmtName, query, nParams, paramTypes);
}

PGresult* PQexecPrepared(PGconn* conn, const char* stmtName, int nParams,
                         const char* const* paramValues, const int* paramLengths,
                         const int* paramFormats, int resultFormat) {
    return Pq().execPrepared(conn, stmtName, nParams, paramValues, paramLengths, paramFormats,
                             resultFormat);
}

ExecStatusType PQresultStatus(const PGresult* res) {
    return Pq().resultStatus(res);
}

char* PQresultErrorMessage(const PGresult* res) {
    return Pq().resultErrorMessage(res);
}

char* PQresultErrorField(const PGresult* res, int fieldcode) {
    return Pq().resultErrorField(res, fieldcode);
}

int PQntuples(const PGresult* res) {
    return Pq().ntuples(res);
}

int PQfformat(const PGresult* res, int field_num) {
    return Pq().fformat(res, field_num);
}

char* PQgetvalue(const PGresult* res, int tup_num, int field_num) {
    return Pq().getvalue(res, tup_num, field_num);
}

int PQgetlength(const PGresult* res, int tup_num, int field_num) {
    return Pq().getlength(res, tup_num, field_num);
}

int PQgetisnull(const PGresult* res, int tup_num, int field_num) {
    return Pq().getisnull(res, tup_num, field_num);
}

char* PQcmdTuples(PGresult* res) {
    return Pq().cmdTuples(res);
}

void PQclear(PGresult* res) {
    Pq().clear(res);
}

void PQconninfoFree(PQconninfoOption* connOptions) {
    Pq().conninfoFree(connOptions);
}

}  // extern "C"
