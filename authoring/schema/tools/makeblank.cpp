// orv_makeblank: writes the blank database standard.mdb and the blank master
// catalogue Blankmanufact.mdb into a folder, replacing older copies. Used by
// the build of the demo installation and the release.
//
//   orv_makeblank <folder>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "authoring/schema/blank.h"
#include "platform/dao/database.h"
#include "platform/paths/paths.h"
#include "platform/process/commandline.h"

int main(int argc, char** argv)
{
    static const orv::process::ProgramUsage usage{
        .name = "orv_makeblank",
        .text = "usage: orv_makeblank <folder>\n"
                "Writes the blank databases standard.mdb and Blankmanufact.mdb into the\n"
                "folder, replacing older copies.\n"
                "  --help  shows this text\n",
        .minPlain = 1,
        .maxPlain = 1};
    if (const auto end = orv::process::checkCommandLine(argc, argv, usage))
        return *end;
    try {
        const std::string folder = orv::paths::fromNative(std::filesystem::absolute(argv[1]).string());
        orv::paths::createDirectories(folder);
        for (auto name : {orv::schema::StandardDbName, orv::schema::BlankMasterDbName}) {
            const std::string file = orv::paths::join(folder, name);
            if (orv::paths::isFile(file))
                orv::paths::deleteFile(file);
        }
        orv::schema::buildBlankDatabases(folder);
    } catch (const orv::dao::Error& e) {
        std::fprintf(stderr, "orv_makeblank: %d %s\n", e.number(), e.description().c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orv_makeblank: %s\n", e.what());
        return 1;
    }
    return 0;
}
