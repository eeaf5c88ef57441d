#pragma once

// A second author's process on a test catalogue, for tests that a box comes
// up with no write lock held: when the first box of the scripted prompter
// comes up, the process adds a tblParams row ("SecondAuthor") and commits.
// Were the box up inside a write transaction, that commit would wait for it
// and not come back in time. Header only; the test program links the
// database layer and the prompter already.

#include <chrono>
#include <optional>
#include <string>

#include "platform/dao/database.h"
#include "platform/testsupport/childprocess.h"
#include "platform/testsupport/rows.h"
#include "platform/ui/scripted_prompter.h"

namespace orv::testing {

class SecondAuthor {
public:
    // Starts the process on `catalogue` (a path as the layer takes it) and
    // waits until it has the catalogue open.
    explicit SecondAuthor(const std::string& catalogue)
        : child_([catalogue](Child& c) {
              dao::Database own = dao::Database::open(catalogue, false, false, dao::defaultConnect());
              c.report(1);
              c.receive();
              addRow(own, "tblParams", {{"Parameter", "SecondAuthor"}, {"IntVal", 1}});
              c.report(2);
              c.receive();
          })
    {
        opened_ = child_.receive() == 1;
    }

    bool opened() const { return opened_; }

    // The first box `prompter` shows tells the process to commit, and waits
    // for it.
    void commitWhenABoxComesUp(ui::ScriptedPrompter& prompter)
    {
        prompter.onCall([this](const ui::ScriptedPrompter::Call&) {
            if (committed_)
                return;
            child_.send(1);
            // Generous: the commit waits only for the disk.
            committed_ = child_.receiveWithin(std::chrono::seconds(30)).value_or(-1);
        });
    }

    // 2 once the process committed while the box was up; -1 when it did not
    // within the wait; nothing before a box came up.
    std::optional<int> committed() const { return committed_; }

    // Lets the process end; true when it ended well.
    bool finish()
    {
        child_.send(0);
        return child_.finish();
    }

private:
    Child child_;
    bool opened_ = false;
    std::optional<int> committed_;
};

}  // namespace orv::testing
