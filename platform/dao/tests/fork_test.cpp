// A child made by fork() while a catalogue is open here (a helper that goes
// on without starting another program) inherits this process's handles:
// whatever it does with them, this process's store stays as it was. Its
// locks stay held as a third process sees them in the kernel, its journal
// keeps its size, and its transaction, spilled into the file, commits whole.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dao/lockfile.h"
#include "platform/dao/tests/fixture.h"
#include "platform/testsupport/childprocess.h"

namespace orv::dao::testing {
namespace {

using orv::testing::Child;
namespace fs = std::filesystem;
using detail::LockFile;

constexpr int BigRows = 6300;  // 2,000 bytes each: past SQLite's cache, so spilled into the file

class DaoFork : public DaoTest {
protected:
    // A catalogue of its own for each case: what one case undid stays
    // out of the next.
    void makeCatalogue(const std::string& stem)
    {
        Database db = createDb(stem);
        createTables(db, {"tblKeyword"});
        addKeywords(db, 3);
        db.execute("CREATE TABLE tblBig ([ID] LONG, [Body] MEMO, CONSTRAINT PrimaryKey PRIMARY KEY ([ID]))");
        file_ = dir.path() / (stem + ".mdb");
    }
    const fs::path& file() const { return file_; }
    std::uintmax_t sizeOf(const fs::path& p) const
    {
        std::error_code ec;
        const auto n = fs::file_size(p, ec);
        return ec ? 0 : n;
    }
    // Whether another process holds a lock on `byte` of the catalogue that
    // a lock of `type` would meet, asked by a third process through a
    // description of its own.
    bool heldAsAThirdProcessSees(std::uint64_t byte, short type)
    {
        const std::string native = file().string();
        Child third([&](Child& c) {
            const int fd = ::open(native.c_str(), O_RDWR | O_CLOEXEC);
            struct flock fl {};
            fl.l_type = type;
            fl.l_whence = SEEK_SET;
            fl.l_start = static_cast<off_t>(byte);
            fl.l_len = 1;
            c.report(fd >= 0 && ::fcntl(fd, F_OFD_GETLK, &fl) == 0 ? (fl.l_type != F_UNLCK ? 1 : 0) : -1);
        });
        return third.receive() == 1;
    }

private:
    fs::path file_;
};

std::uint64_t rowByte(const char* foldedTable, std::int64_t rowid)
{
    return LockFile::RowLockBase + LockFile::rowSlot(LockFile::nameHash(foldedTable), rowid);
}

TEST_F(DaoFork, AChildLettingGoOfAnInheritedCatalogueLeavesItsParentsWhole)
{
    enum class Held { SpilledTransaction, RowInEdit, Exclusive };
    enum class LetsGo { Close, Destructors, RollBackThenClose };
    struct Case {
        const char* what;
        Held held;
        LetsGo child;
    };
    const Case cases[] = {
        {"spilled transaction, the child closes", Held::SpilledTransaction, LetsGo::Close},
        {"spilled transaction, the child's handles destroyed", Held::SpilledTransaction, LetsGo::Destructors},
        {"spilled transaction, the child rolls back, then closes", Held::SpilledTransaction,
         LetsGo::RollBackThenClose},
        {"row in edit, the child closes", Held::RowInEdit, LetsGo::Close},
        {"row in edit, the child's handles destroyed", Held::RowInEdit, LetsGo::Destructors},
        {"exclusive open, the child closes", Held::Exclusive, LetsGo::Close},
        {"exclusive open, the child's handles destroyed", Held::Exclusive, LetsGo::Destructors},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string stem = "cat" + std::to_string(++n);
        makeCatalogue(stem);
        const fs::path journal = dir.path() / (stem + ".mdb-journal");
        std::optional<Database> db = openDb(stem);
        // A second handle, exclusive: the child's close of it would end the
        // exclusive open for the handle that stays.
        std::optional<Database> exclusive;
        if (c.held == Held::Exclusive)
            exclusive.emplace(openDb(stem, true));
        std::optional<Recordset> rs;
        std::optional<Transaction> t;
        const std::uintmax_t sizeBefore = sizeOf(file());
        if (c.held == Held::SpilledTransaction) {
            t.emplace(*db);
            rs.emplace(db->openRecordset("tblBig"));
            const std::string body(2000, 'b');
            for (int id = 1; id <= BigRows; ++id) {
                rs->addNew();
                rs->setField("ID", id);
                rs->setField("Body", body);
                rs->update();
            }
            ASSERT_GT(sizeOf(file()), sizeBefore) << "the transaction was not spilled into the file";
        } else {
            rs.emplace(db->openRecordset("SELECT * FROM tblKeyword WHERE WordID = 2"));
            rs->edit();
            rs->setField("WordNum", 21);
        }
        const std::uintmax_t journalBefore = sizeOf(journal);

        Child child([&](Child& self) {
            int rolledBack = 0;
            switch (c.child) {
            case LetsGo::Close:
                if (exclusive)
                    exclusive->close();
                rs->close();
                db->close();
                break;
            case LetsGo::Destructors:
                exclusive.reset();
                t.reset();  // rolls back what it began, as a destructor does
                rs.reset();
                db.reset();
                break;
            case LetsGo::RollBackThenClose:
                rolledBack = errorOf([&] { db->rollback(); });
                db->close();
                break;
            }
            self.report(rolledBack);
        });
        const int rolledBack = child.receive();
        ASSERT_TRUE(child.finish());
        if (c.child == LetsGo::RollBackThenClose) {
            EXPECT_EQ(rolledBack, errc::ObjectClosed) << "the child rolled back its parent's transaction";
        }

        // As the kernel holds them, seen by a third process.
        EXPECT_TRUE(heldAsAThirdProcessSees(LockFile::OpenByte, c.held == Held::Exclusive ? F_RDLCK : F_WRLCK))
            << "the open lock";
        if (c.held == Held::SpilledTransaction) {
            EXPECT_TRUE(heldAsAThirdProcessSees(LockFile::WriterByte, F_RDLCK)) << "the writer lock";
            EXPECT_GT(journalBefore, 0u);
            EXPECT_EQ(sizeOf(journal), journalBefore) << "the journal";
        }
        if (c.held == Held::RowInEdit) {
            EXPECT_TRUE(heldAsAThirdProcessSees(rowByte("tblkeyword", 2), F_WRLCK)) << "the row in edit";
        }

        // This process goes on with what it had: the transaction commits
        // whole, the edit is stored.
        const auto goOn = [&] {
            if (c.held == Held::SpilledTransaction) {
                rs->close();
                t->commit();
                t.reset();
                EXPECT_EQ(db->openRecordset("SELECT count(*) AS n FROM tblBig").field("n").toInt(), BigRows);
            } else {
                rs->update();
                EXPECT_EQ(db->openRecordset("SELECT * FROM tblKeyword WHERE WordID = 2").field("WordNum").toInt(), 21);
            }
            EXPECT_TRUE(db->integrityProblems().empty());
        };
        EXPECT_EQ(errorOf(goOn), 0) << "this process's own work after the child's";
        exclusive.reset();
        rs.reset();
        t.reset();
        db.reset();
    }
}

}  // namespace
}  // namespace orv::dao::testing
