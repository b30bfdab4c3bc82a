// The storage limit of a scan: one SQLite aggregate over the fields the scan
// benchmark reads, in a process that loads nothing but SQLite.
//
//   kvbench-aggregate <file.edb>
#include <cstdio>
#include <sqlite3.h>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kvbench-aggregate <file.edb>\n");
        return 2;
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return 1;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT max(f1), max(f2), max(f4), max(f5), max(f7), max(f9) FROM kv_records", -1,
                           &stmt, nullptr)
        != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 1;
    }
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        std::printf("%s\n", reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rc == SQLITE_ROW ? 0 : 1;
}
