// The render material members through the bus: reading and writing a
// material's colour, map and finish parts by name, and matching drawing
// names to the current item's components.

#include <cstdlib>

#include "authoring/cad/tests/cadclienttest.h"
#include "platform/testsupport/childprocess.h"

namespace orv::cad {
namespace {

using Texts = std::vector<std::string>;
using testing::n;
using testing::d;
using testing::i;

class RenderMembers : public testing::CadClientTest {
protected:
    RenderMembers() { addRow("tblMaterial", {{"MaterialID", 7}, {"MaterialName", "OAK"}}); }

    // The map part of material 7 as "FileName FileType ImgX ImgY", or "none".
    std::string mapRow(int mapType)
    {
        auto rs = db.openRecordset("SELECT * FROM tblMaterialPart WHERE MaterialID = 7 AND MapType = ?", {mapType},
                                   dao::RecordsetType::Snapshot);
        if (rs.eof())
            return "none";
        return dao::debugText(rs.field("FileName")) + " " + dao::debugText(rs.field("FileType")) + " " +
               dao::debugText(rs.field("ImgX")) + " " + dao::debugText(rs.field("ImgY"));
    }
    void putMap(const QString& material, const QString& file, int x, int y)
    {
        call("PutMaterialPart", {material, n(1), file, i(x), i(y), d(0.5), n(2), d(3), d(4), d(5), d(6)});
    }
    // GetMaterialPart's answer: found, Matx, maty, Mix, MirrorTile, Uscale,
    // Vscale, Uoffset, Voffset.
    QVariantList getMap(const QString& material, int mapType)
    {
        return call("GetMaterialPart", {material, n(mapType), i(11), i(12), d(-1), n(-1), d(-1), d(-1), d(-1), d(-1)});
    }
};

TEST_F(RenderMembers, MapPartsByMaterialName)
{
    putMap("oak", "oak.jpg", 64, 32);
    EXPECT_EQ(mapRow(1), "'OAK' 3 64 32");
    EXPECT_TRUE(prompter.messageTexts().empty()) << prompter.transcript();
    EXPECT_EQ(getMap("OAK", 1), (QVariantList{n(1), i(64), i(32), d(0.5), n(2), d(3), d(4), d(5), d(6)}));
    EXPECT_EQ(call("GetFileForMat"), QVariantList{QStringLiteral("OAK.jpg")});
    EXPECT_EQ(host.mapX, 64.0);

    // An unknown extension is shown and the row stored with its type kept;
    // a zero width keeps the stored size.
    putMap("OAK", "oak.tga", 0, 0);
    EXPECT_EQ(prompter.messageTexts(), Texts{"Unknown FileType OAK.TGA"});
    EXPECT_EQ(mapRow(1), "'OAK' 3 64 32");

    // A map type without a row: 0 with the neutral map values, the size as
    // passed and the file of the last call that found one.
    EXPECT_EQ(getMap("oak", 2), (QVariantList{n(0), i(11), i(12), d(0), n(0), d(1), d(1), d(0), d(0)}));
    EXPECT_EQ(call("GetFileForMat"), QVariantList{QStringLiteral("OAK.jpg")});
    // No material: nothing changes.
    EXPECT_EQ(getMap("ash", 1), (QVariantList{n(0), i(11), i(12), d(-1), n(-1), d(-1), d(-1), d(-1), d(-1)}));

    // Null settings read as their defaults.
    addRow("tblMaterialPart", {{"MaterialID", 7}, {"MapType", 3}, {"FileName", "BUMP"}, {"FileType", 1},
                               {"ImgX", 8}, {"ImgY", 9}});
    EXPECT_EQ(getMap("oak", 3), (QVariantList{n(1), i(8), i(9), d(1), n(1), d(1), d(1), d(0), d(0)}));
    EXPECT_EQ(call("GetFileForMat"), QVariantList{QStringLiteral("BUMP.bmp")});
    EXPECT_EQ(host.mapX, 64.0);  // only map type 1 gives the width

    putMap("oak", "", 0, 0);
    EXPECT_EQ(mapRow(1), "none");
    putMap("ash", "ash.bmp", 1, 1);
    EXPECT_EQ(prompter.messageTexts(),
              (Texts{"Unknown FileType OAK.TGA", "PutMaterialPart Failed To Get ID for ash"}));
}

TEST_F(RenderMembers, ColourPartsAndFinish)
{
    const QVariantList passed{QStringLiteral("oak"), n(1), n(9), n(9), n(9), d(9)};
    EXPECT_EQ(call("GetColourPart", passed), (QVariantList{n(0), n(9), n(9), n(9), d(9)}));
    EXPECT_EQ(host.mapX, -1.0);

    addRow("tblColour", {{"MaterialID", 7}, {"AmbDifSpec", 1}, {"Red", 10}, {"Green", 20}, {"Blue", 30}});
    EXPECT_EQ(call("GetColourPart", passed), (QVariantList{n(1), n(10), n(20), n(30), d(1)}));
    EXPECT_EQ(host.mapX, 1.0);

    call("PutColourPart", {QStringLiteral("OAK"), n(2), n(1), n(2), n(3), d(0.25)});
    EXPECT_EQ(call("GetColourPart", {QStringLiteral("oak"), n(2), n(0), n(0), n(0), d(0)}),
              (QVariantList{n(1), n(1), n(2), n(3), d(0.25)}));
    // A red below 0 takes the part away.
    call("PutColourPart", {QStringLiteral("OAK"), n(2), n(-1), n(2), n(3), d(0.25)});
    EXPECT_EQ(call("GetColourPart", {QStringLiteral("oak"), n(2), n(0), n(0), n(0), d(0)}).value(0), n(0));

    EXPECT_EQ(call("GetMaterialFinish", {QStringLiteral("oak"), d(9), d(9), d(9)}),
              (QVariantList{n(0), d(9), d(9), d(9)}));
    call("PutMaterialFinish", {QStringLiteral("oak"), d(1.5), d(0.5), d(0.25)});
    call("PutMaterialFinish", {QStringLiteral("oak"), d(1.25), d(0.5), d(0.25)});
    EXPECT_EQ(call("GetMaterialFinish", {QStringLiteral("OAK"), d(9), d(9), d(9)}),
              (QVariantList{n(1), d(1.25), d(0.5), d(0.25)}));

    // A colour channel beyond its column is the member's failure.
    call("PutColourPart", {QStringLiteral("oak"), n(3), n(300), n(0), n(0), d(1)});
    ASSERT_EQ(prompter.messageTexts().size(), 1u);
    EXPECT_EQ(prompter.messageTexts()[0].rfind("PutColourPart Error ", 0), 0u) << prompter.messageTexts()[0];
}

// A second process of the layer holds the material's colour part 2 in edit
// while the client puts it. Let go within the call's wait, the put waits for
// it (giving the event loop way meanwhile) and stores; held past the wait,
// the put's box says what was not stored and a get of that part is refused
// until a put of it succeeds. Parts not put stay readable.
TEST_F(RenderMembers, APutWaitsForARowHeldInEditElsewhereAndOneNotStoredIsNeverReadBack)
{
    addRow("tblColour", {{"MaterialID", 7}, {"AmbDifSpec", 1}, {"Red", 1}, {"Green", 1}, {"Blue", 1}});
    addRow("tblColour", {{"MaterialID", 7}, {"AmbDifSpec", 2}, {"Red", 2}, {"Green", 2}, {"Blue", 2}});
    // Holds the row in edit from its report 1 until told, then ends.
    const auto holdPartTwo = [](orv::testing::Child& c) {
        dao::Database own = dao::Database::open("C:\\Cat\\cat.mdb", false, false, dao::defaultConnect());
        auto rs = own.openRecordset("SELECT * FROM tblColour WHERE MaterialID = 7 AND AmbDifSpec = 2");
        rs.edit();
        c.report(1);
        c.receive();
        rs.cancelUpdate();
        rs.close();
        c.report(2);
    };
    const auto colour = [&](int part) {
        return call("GetColourPart", {QStringLiteral("oak"), n(static_cast<short>(part)), n(0), n(0), n(0), d(0)});
    };
    const QVariantList put{QStringLiteral("OAK"), n(2), n(10), n(20), n(30), d(0.5)};

    {
        SCOPED_TRACE("let go within the wait");
        orv::testing::Child holder(holdPartTwo);
        ASSERT_EQ(holder.receive(), 1);
        testing::Call putting(bus->address(), QStringLiteral("PutColourPart"), put);
        // The put waits with its reply delayed, the event loop running.
        ASSERT_TRUE(testing::spinUntil([&] { return service->callsWaiting() == 1; }));
        EXPECT_FALSE(putting.done());
        holder.send(0);
        ASSERT_EQ(holder.receive(), 2);
        ASSERT_TRUE(testing::spinUntil([&] { return putting.done(); }));
        EXPECT_EQ(putting.reply().type(), QDBusMessage::ReplyMessage) << putting.reply().errorMessage().toStdString();
        EXPECT_TRUE(holder.finish());
        EXPECT_TRUE(prompter.messageTexts().empty()) << prompter.transcript();
        EXPECT_EQ(colour(2), (QVariantList{n(1), n(10), n(20), n(30), d(0.5)}));
    }
    {
        SCOPED_TRACE("held past the wait");
        ::setenv("ORVANTA_MEMBER_WAIT_MS", "1500", 1);
        orv::testing::Child holder(holdPartTwo);
        ASSERT_EQ(holder.receive(), 1);
        call("PutColourPart", {QStringLiteral("OAK"), n(2), n(40), n(50), n(60), d(0.75)});
        ::unsetenv("ORVANTA_MEMBER_WAIT_MS");
        EXPECT_EQ(prompter.messageTexts(),
                  (Texts{"PutColourPart Error Colour part 2 of OAK was not stored. Could not update; currently "
                         "locked by another user.3260"}));
        prompter.clear();
        holder.send(0);
        ASSERT_EQ(holder.receive(), 2);
        EXPECT_TRUE(holder.finish());

        // The get answers its neutral 0, not the colour the catalogue still
        // holds; another part reads as stored.
        EXPECT_EQ(colour(2), (QVariantList{n(0), n(0), n(0), n(0), d(0)}));
        EXPECT_EQ(prompter.messageTexts(),
                  (Texts{"GetColourPart Error Colour part 2 of OAK was not stored: PutColourPart failed. 3260"}));
        prompter.clear();
        EXPECT_EQ(colour(1), (QVariantList{n(1), n(1), n(1), n(1), d(1)}));

        // A put that succeeds ends the refusal.
        call("PutColourPart", {QStringLiteral("oak"), n(2), n(40), n(50), n(60), d(0.75)});
        EXPECT_EQ(colour(2), (QVariantList{n(1), n(40), n(50), n(60), d(0.75)}));
        EXPECT_TRUE(prompter.messageTexts().empty()) << prompter.transcript();
    }
}

TEST_F(RenderMembers, ComponentOfADrawingName)
{
    EXPECT_EQ(call("CompMatCheck", {QStringLiteral("CHAIR_SEAT{3}")}), QVariantList{QString()});
    EXPECT_EQ(prompter.messageTexts(), Texts{"Lost Component Record"});
    prompter.clear();

    int component = 0;
    for (const char* name : {"Seat", "Front Door", "Back", "Door"}) {
        addRow("tblComponentRange", {{"RangeID", lamps}, {"ComponentID", ++component}, {"Description", name}});
        addRow("tblOptions", {{"ProductID", itemId}, {"ComponentID", component}, {"RangeID", lamps}});
    }
    // A second option of one component counts once.
    addRow("tblOptions", {{"ProductID", itemId}, {"ComponentID", 1}, {"RangeID", lamps}});
    struct Row {
        const char* what;
        QString name, want;
    } rows[] = {
        {"cut at the first brace", "CHAIR_SEAT{3}{4}", "SEAT"},
        {"letter case aside", "chair_back", "BACK"},
        {"the name must end with it", "BACKREST", ""},
        {"the first in name order wins", "FRONT DOOR", "DOOR"},
        {"shorter than every name", "x", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(call("CompMatCheck", {r.name}), QVariantList{r.want});
    }
    EXPECT_TRUE(prompter.messageTexts().empty()) << prompter.transcript();
}

}  // namespace
}  // namespace orv::cad
