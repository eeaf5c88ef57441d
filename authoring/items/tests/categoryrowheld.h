#pragma once

// Another user holding a category's tblSubRange row in edit: a real second
// process on C:\Cat\cat.mdb (the catalogue fixture's database) that keeps
// the row lock until release().

#include <cstdint>

#include "platform/dao/database.h"
#include "platform/testsupport/childprocess.h"

namespace orv::testing {

class CategoryRowHeld {
public:
    explicit CategoryRowHeld(std::int32_t rangeId)
        : child_([rangeId](Child& c) {
              dao::Database own = dao::Database::open("C:\\Cat\\cat.mdb", false, false, dao::defaultConnect());
              auto rs = own.openRecordset("SELECT * FROM tblSubRange WHERE RangeID = ?", {dao::Value(rangeId)});
              rs.edit();
              c.report(1);
              c.receive();
          })
    {
        held_ = child_.receive() == 1;
    }
    // True once the other process holds the row.
    bool held() const { return held_; }
    // Ends the other process; true when it ended normally.
    bool release()
    {
        child_.send(0);
        return child_.finish();
    }

private:
    Child child_;
    bool held_ = false;
};

}  // namespace orv::testing
