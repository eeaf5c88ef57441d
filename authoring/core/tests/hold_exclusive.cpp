// Test helper: holds a database open exclusively, as another user's program
// would, until its standard input closes.
//   orv_hold_exclusive <Windows-form path>
// Prints "held" once the database is open.
#include <cstdio>

#include "platform/dao/database.h"

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    try {
        orv::dao::Database db = orv::dao::Database::open(argv[1], true, false, orv::dao::defaultConnect());
        std::puts("held");
        std::fflush(stdout);
        char buffer[64];
        while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
        }
        return 0;
    } catch (const orv::dao::Error& e) {
        std::fprintf(stderr, "%d %s\n", e.number(), e.description().c_str());
        return 1;
    }
}
