// Test helper: another user's program holding a catalogue database open
// (shared, or for its sole use with "exclusive") until its standard input
// closes.
//   orv_hold_database <Windows-form path> [exclusive]
// Prints "held" once the database is open; when the open fails, prints the
// error number and ends with 1.
#include <cstring>
#include <cstdio>

#include "platform/dao/database.h"

int main(int argc, char** argv)
{
    if (argc != 2 && !(argc == 3 && std::strcmp(argv[2], "exclusive") == 0))
        return 2;
    try {
        orv::dao::Database db = orv::dao::Database::open(argv[1], argc == 3, false, orv::dao::defaultConnect());
        std::puts("held");
        std::fflush(stdout);
        char buffer[64];
        while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
        }
        return 0;
    } catch (const orv::dao::Error& e) {
        std::printf("%d\n", e.number());
        std::fflush(stdout);
        return 1;
    }
}
