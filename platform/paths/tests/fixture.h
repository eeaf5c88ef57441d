#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/paths/paths.h"
#include "platform/testsupport/tempdir.h"

// A temporary folder reached as drive T:.
class DriveT : public ::testing::Test {
protected:
    void SetUp() override { orv::paths::setDriveRoot('T', dir.path().string()); }
    void TearDown() override { orv::paths::removeDriveRoot('T'); }

    // "T:\" + relative
    static std::string t(const std::string& relative) { return "T:\\" + relative; }
    std::string native(const std::string& relative) const { return (dir.path() / relative).string(); }

    orv::testing::TempDir dir;
};

// The PathError kind a call throws; fails the test when it throws nothing.
template <typename F>
orv::paths::PathError::Kind thrownKind(F&& call)
{
    try {
        call();
    } catch (const orv::paths::PathError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "no PathError thrown";
    return orv::paths::PathError::Kind::IoError;
}
