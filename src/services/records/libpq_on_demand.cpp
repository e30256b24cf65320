// The PostgreSQL client library is loaded the first time the program calls into it,
// not when the program starts: linked the usual way, libpq and the twenty libraries
// it needs (TLS, Kerberos, LDAP) cost every run about 7 ms of loading, three times
// what a whole report over small files costs otherwise, although most runs never
// reach a server.
//
// So the program is not linked with libpq; it is linked with these functions, which
// bear libpq's names and signatures and pass each call on to the library, opened
// with dlopen on first use. Every libpq function the program calls needs its line
// here (the link fails otherwise, naming it). When the library cannot be loaded, the
// calls made before a connection exists behave as libpq's own do on a connection
// that failed, with the loader's reason as the error message; the rest can only be
// reached with a connection, so they never run then.
#include <dlfcn.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace {

constexpr const char* kLibrary = "libpq.so.5";

struct Library {
  void* handle = nullptr;
  std::string failure;  // why it could not be loaded, as an error message ends
};

const Library& library() {
  static const Library loaded = [] {
    Library l;
    l.handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!l.handle) {
      const char* why = dlerror();
      l.failure = std::string("the PostgreSQL client library cannot be loaded: ") + (why ? why : kLibrary) + "\n";
    }
    return l;
  }();
  return loaded;
}

bool loaded() { return library().handle != nullptr; }

// The library's own function `name`; a library that lacks it is no libpq this
// program can use, which nothing after a connection could recover from.
template <class Function>
Function* resolve(const char* name) {
  void* symbol = library().handle ? dlsym(library().handle, name) : nullptr;
  if (!symbol) {
    std::fprintf(stderr, "kelvanor: %s has no %s\n", kLibrary, name);
    std::abort();
  }
  return reinterpret_cast<Function*>(symbol);
}

}  // namespace

#define KEL_LIBPQ(result, name, params, args)                        \
  extern "C" result name params {                                    \
    static decltype(::name)* const call = resolve<decltype(::name)>(#name); \
    return call args;                                                \
  }

// Callable before a connection exists.
extern "C" PGconn* PQconnectdbParams(const char* const* keywords, const char* const* values, int expand_dbname) {
  if (!loaded()) return nullptr;
  static decltype(::PQconnectdbParams)* const call = resolve<decltype(::PQconnectdbParams)>("PQconnectdbParams");
  return call(keywords, values, expand_dbname);
}
extern "C" ConnStatusType PQstatus(const PGconn* conn) {
  if (!loaded()) return CONNECTION_BAD;
  static decltype(::PQstatus)* const call = resolve<decltype(::PQstatus)>("PQstatus");
  return call(conn);
}
extern "C" char* PQerrorMessage(const PGconn* conn) {
  if (!loaded()) return const_cast<char*>(library().failure.c_str());
  static decltype(::PQerrorMessage)* const call = resolve<decltype(::PQerrorMessage)>("PQerrorMessage");
  return call(conn);
}
extern "C" void PQfinish(PGconn* conn) {
  if (!loaded()) return;
  static decltype(::PQfinish)* const call = resolve<decltype(::PQfinish)>("PQfinish");
  call(conn);
}
extern "C" PQconninfoOption* PQconninfoParse(const char* conninfo, char** errmsg) {
  if (!loaded()) {
    if (errmsg) *errmsg = nullptr;
    return nullptr;
  }
  static decltype(::PQconninfoParse)* const call = resolve<decltype(::PQconninfoParse)>("PQconninfoParse");
  return call(conninfo, errmsg);
}
extern "C" void PQconninfoFree(PQconninfoOption* options) {
  if (!loaded()) return;
  static decltype(::PQconninfoFree)* const call = resolve<decltype(::PQconninfoFree)>("PQconninfoFree");
  call(options);
}

// Reached only through a connection.
KEL_LIBPQ(void, PQclear, (PGresult * res), (res))
KEL_LIBPQ(char*, PQcmdStatus, (PGresult * res), (res))
KEL_LIBPQ(char*, PQcmdTuples, (PGresult * res), (res))
KEL_LIBPQ(PGresult*, PQexec, (PGconn * conn, const char* query), (conn, query))
KEL_LIBPQ(PGresult*, PQexecPrepared,
          (PGconn * conn, const char* name, int n, const char* const* values, const int* lengths, const int* formats,
           int result_format),
          (conn, name, n, values, lengths, formats, result_format))
KEL_LIBPQ(PGresult*, PQprepare, (PGconn * conn, const char* name, const char* query, int n, const Oid* types),
          (conn, name, query, n, types))
KEL_LIBPQ(int, PQsendPrepare, (PGconn * conn, const char* name, const char* query, int n, const Oid* types),
          (conn, name, query, n, types))
KEL_LIBPQ(PGresult*, PQgetResult, (PGconn * conn), (conn))
KEL_LIBPQ(char*, PQgetvalue, (const PGresult* res, int row, int field), (res, row, field))
KEL_LIBPQ(int, PQgetlength, (const PGresult* res, int row, int field), (res, row, field))
KEL_LIBPQ(int, PQgetisnull, (const PGresult* res, int row, int field), (res, row, field))
KEL_LIBPQ(int, PQntuples, (const PGresult* res), (res))
KEL_LIBPQ(int, PQnfields, (const PGresult* res), (res))
KEL_LIBPQ(int, PQfformat, (const PGresult* res, int field), (res, field))
KEL_LIBPQ(ExecStatusType, PQresultStatus, (const PGresult* res), (res))
KEL_LIBPQ(char*, PQresultErrorField, (const PGresult* res, int code), (res, code))
KEL_LIBPQ(char*, PQresultErrorMessage, (const PGresult* res), (res))
KEL_LIBPQ(PQnoticeProcessor, PQsetNoticeProcessor, (PGconn * conn, PQnoticeProcessor proc, void* arg),
          (conn, proc, arg))
KEL_LIBPQ(int, PQsocket, (const PGconn* conn), (conn))
KEL_LIBPQ(int, PQsendQuery, (PGconn * conn, const char* query), (conn, query))
KEL_LIBPQ(int, PQsendQueryParams,
          (PGconn * conn, const char* command, int n, const Oid* types, const char* const* values, const int* lengths,
           const int* formats, int result_format),
          (conn, command, n, types, values, lengths, formats, result_format))
KEL_LIBPQ(int, PQsendQueryPrepared,
          (PGconn * conn, const char* name, int n, const char* const* values, const int* lengths, const int* formats,
           int result_format),
          (conn, name, n, values, lengths, formats, result_format))
KEL_LIBPQ(int, PQputCopyData, (PGconn * conn, const char* buffer, int n), (conn, buffer, n))
KEL_LIBPQ(int, PQputCopyEnd, (PGconn * conn, const char* error), (conn, error))
KEL_LIBPQ(int, PQflush, (PGconn * conn), (conn))
KEL_LIBPQ(int, PQenterPipelineMode, (PGconn * conn), (conn))
KEL_LIBPQ(int, PQexitPipelineMode, (PGconn * conn), (conn))
KEL_LIBPQ(int, PQpipelineSync, (PGconn * conn), (conn))
