// Texts longer than the column they are stored in or looked up by, at the
// service's edge: each member takes its own documented failure (a store
// fails with 3163 through its trap, a look-up finds nothing, a setter keeps
// the text for the store that follows), and a huge text leaves the service
// answering the next call.

#include "authoring/cad/insertrecords.h"
#include "authoring/cad/tests/cadclienttest.h"
#include "platform/testsupport/rows.h"

namespace orv::cad {
namespace {

using testing::d;
using testing::i;
using testing::n;
using testing::pointValues;
using Texts = std::vector<std::string>;

const std::string TooLong =
    "The field is too small to accept the amount of data you attempted to add. Try inserting or pasting less data.";

class ServiceEdge : public testing::CadClientTest {
protected:
    // A reply's arguments, or "<error> <name>" for an error reply.
    QVariantList answer(const QString& member, const QVariantList& args)
    {
        QString error;
        QVariantList out = call(member, args, &error);
        if (!error.isEmpty())
            return {QStringLiteral("<error> ") + error};
        return out;
    }
    std::int64_t rowsOf(const std::string& table)
    {
        auto rs = db.openRecordset("SELECT COUNT(*) AS n FROM " + table, dao::RecordsetType::Snapshot);
        return rs.field("n").toInt64();
    }
    std::string counter()
    {
        auto rs = db.openRecordset("SELECT * FROM tblParams WHERE Parameter = '00_1A'", dao::RecordsetType::Snapshot);
        return rs.eof() ? "<none>" : rs.field("IntVal").toText();
    }
};

TEST_F(ServiceEdge, TextsLongerThanTheirColumnTakeTheMembersOwnFailure)
{
    const QString ten = QStringLiteral("ABCDEFGHIJ");
    orv::testing::addRow(db, "tblPointMirror", {{"RHName", ten.toStdString()}, {"LHName", "L"}});
    orv::testing::addRow(db, "tblLineNames", {{"LineAbbrev", ten.toStdString()}, {"LineType", 2},
                                              {"FirsOffset", 1.5}, {"Interval", 2.5}});
    const QString eleven = ten + QStringLiteral("K");
    const QString megabyte = ten + QString(1024 * 1024, QLatin1Char('x'));
    const QVariant none = QVariant::fromValue(0);
    struct Row {
        const char* what;
        QString member;
        QVariantList args;
        QVariantList reply;
        std::string box;  // "" for none
    } rows[] = {
        {"an orientation point of 11 characters", QStringLiteral("SaveOrient"), QVariantList{eleven} + pointValues(1),
         {none}, "SaveOrient " + TooLong + " 3163"},
        {"a point of 1 MB", QStringLiteral("SavePoint"), QVariantList{megabyte} + pointValues(1) + QVariantList{i(1)},
         {none}, "SavePoint " + TooLong + " 3163"},
        {"a line of 11 characters", QStringLiteral("SaveLine"),
         {eleven, d(1), d(2), d(3), d(4), d(5), d(6), i(1)}, {none}, "SaveLine " + TooLong + " 3163"},
        {"a mirror of 10 characters is found", QStringLiteral("GetMirroredName"), {ten, QStringLiteral("P")},
         {QStringLiteral("L")}, ""},
        {"a mirror of 11 characters is not", QStringLiteral("GetMirroredName"), {eleven, QStringLiteral("P")},
         {QString()}, ""},
        {"nor one of 1 MB", QStringLiteral("GetMirroredName"), {megabyte, QStringLiteral("P")}, {QString()}, ""},
        {"line data of 10 characters", QStringLiteral("GetLineData"), {ten, d(0), d(0)}, {d(1.5), d(2.5)}, ""},
        {"line data of 11 characters", QStringLiteral("GetLineData"), {eleven, d(0), d(0)}, {d(-1), d(-1)},
         "Lost Line Data for " + eleven.toStdString()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::size_t boxes = prompter.messageTexts().size();
        EXPECT_EQ(answer(r.member, r.args), r.reply);
        ASSERT_TRUE(testing::spinUntil([&] { return prompter.messageTexts().size() == boxes + (r.box.empty() ? 0 : 1); }))
            << prompter.transcript();
        if (!r.box.empty()) {
            EXPECT_EQ(prompter.messageTexts().back(), r.box);
        }
    }
    EXPECT_EQ(rowsOf("tblModelOrient") + rowsOf("tblModelPoints") + rowsOf("tblModelLines"), 0);

    // A character beyond the basic plane counts once, as the database
    // counts it: ten are stored, a thousand fail as eleven would.
    const QString clef = QString::fromUcs4(U"\U0001D11E");
    EXPECT_GT(answer(QStringLiteral("SaveOrient"), QVariantList{clef.repeated(10)} + pointValues(1)).value(0).toInt(), 0);
    const std::size_t boxes = prompter.messageTexts().size();
    EXPECT_EQ(answer(QStringLiteral("SaveOrient"), QVariantList{clef.repeated(1000)} + pointValues(1)), QVariantList{none});
    ASSERT_TRUE(testing::spinUntil([&] { return prompter.messageTexts().size() == boxes + 1; }));
    EXPECT_EQ(prompter.messageTexts().back(), "SaveOrient " + TooLong + " 3163");
    EXPECT_EQ(rowsOf("tblModelOrient"), 1);

    // A snap rule's source type is one letter: "PP" finds no rule.
    orv::testing::addRow(db, "tblPointToPoint", {{"PointConTo", ten.toStdString()}, {"SourceType", "P"},
                                                 {"PointDest", "D"}, {"DestType", "P"}, {"SnapFlags", 1}});
    for (const QString& sourceType : {QStringLiteral("P"), QStringLiteral("PP")}) {
        SCOPED_TRACE(sourceType.toStdString());
        EXPECT_EQ(answer(QStringLiteral("GetDestPoints"), {ten, sourceType}), QVariantList{});
        EXPECT_EQ(answer(QStringLiteral("GetNextDest"), {n(0), n(0)}).value(0),
                  sourceType == QStringLiteral("P") ? QStringLiteral("D") : QString());
    }
}

// SetInsertName keeps what it is given, however long: the next
// CreateInsertRecord fails as the store fails (3163), and neither adds a
// record nor steps the item's part counter. After a text of 100 MB the
// service answers on.
TEST_F(ServiceEdge, AnInsertNameTooLongFailsTheRecordWithoutSteppingTheCounter)
{
    EXPECT_EQ(answer(QStringLiteral("SetInsertName"), {QStringLiteral("FIRST")}), QVariantList{});
    EXPECT_EQ(answer(QStringLiteral("CreateInsertRecord"), {}), QVariantList{});
    ASSERT_EQ(counter(), "2");
    for (const qsizetype size : {qsizetype(51), qsizetype(1024) * 1024, qsizetype(100) * 1024 * 1024}) {
        SCOPED_TRACE(size);
        const std::size_t boxes = prompter.messageTexts().size();
        {
            const QString name(size, QLatin1Char('n'));
            EXPECT_EQ(answer(QStringLiteral("SetInsertName"), {name}), QVariantList{});
        }
        EXPECT_EQ(insertState().InsertFileName.size(), static_cast<std::size_t>(size));
        EXPECT_EQ(answer(QStringLiteral("CreateInsertRecord"), {}), QVariantList{});
        ASSERT_TRUE(testing::spinUntil([&] { return prompter.messageTexts().size() == boxes + 1; }))
            << prompter.transcript();
        EXPECT_EQ(prompter.messageTexts().back(), " CreateInsertRecord " + TooLong);
        EXPECT_EQ(rowsOf("tblAutodesk"), 1);
        EXPECT_EQ(counter(), "2");
    }
    EXPECT_EQ(answer(QStringLiteral("GetProdName"), {}), QVariantList{QStringLiteral("00_1A")});
    EXPECT_FALSE(dao::writeTransactionOpen());
}

}  // namespace
}  // namespace orv::cad
