// The Insert Point dialog as the client meets it: GetLinePointFromUser over
// the bus shows it modally, the test acts on it from inside its modal loop,
// and the call answers the chosen position. Also the Apply To Drawing
// members that answer from that window.

#include "authoring/cad/getlineposition.h"

#include <functional>

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "authoring/cad/cadservice.h"
#include "authoring/cad/frm_apply_records_to_drawing.h"
#include "authoring/cad/tests/cadclienttest.h"
#include "authoring/core/forms.h"
#include "platform/testsupport/readable.h"

namespace orv::cad {
namespace {

// The program's host with the windows, without start-up or the CAD program.
class WindowHost : public ProgramCadHost {
public:
    void StartUp() override {}
    void ShowCadButtons() override {}
    void DoFileLoad() override {}
    void ShowApplyExit() override {}
    void ResetApplyFormForNewDrawing() override {}
};

class InsertPoint : public testing::CadClientFixture<WindowHost> {
protected:
    ~InsertPoint() override { core::UnloadForm<GetLinePosition>(); }

    GetLinePosition& dialog() { return core::Form<GetLinePosition>(); }
    QLineEdit& box() { return *dialog().findChild<QLineEdit*>("txtValue"); }
    void click(const char* name) { dialog().findChild<QAbstractButton*>(name)->click(); }
    // Types the text character by character at the end of the box's text,
    // after clearing it.
    void type(const QString& text)
    {
        box().clear();
        for (QChar c : text)
            box().insert(QString(c));
    }

    // Asks for a position; `act` runs once the dialog shows, inside its
    // modal loop. The call's answer, or NaN for an error reply.
    double ask(double offset, double interval, double length, const std::function<void()>& act)
    {
        bool acted = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (acted || !dialog().isVisible())
                return;
            acted = true;
            act();
        });
        poll.start();
        const QVariantList reply =
            call("GetLinePointFromUser", {QStringLiteral("Pick a point"), offset, interval, length});
        EXPECT_TRUE(acted);
        EXPECT_FALSE(dialog().isVisible());
        return reply.size() == 1 ? reply[0].toDouble() : std::nan("");
    }
    double typeAndOk(double offset, double interval, double length, const QString& typed)
    {
        return ask(offset, interval, length, [&] {
            type(typed);
            click("cmdOk");
        });
    }
};

TEST_F(InsertPoint, TypedPositionsSnapToWholeSteps)
{
    struct Row {
        const char* what;
        double from, step, to;
        QString typed;
        double want;
    } rows[] = {
        {"nearer the step above", 0, 10, 100, "37", 40},
        {"nearer the step below", 0, 10, 100, "34", 30},
        {"half a step stays down", 0, 10, 100, "35", 30},
        {"the step up never lands on the end", 0, 10, 100, "97", 90},
        {"the end itself", 0, 10, 100, "100", 100},
        {"beyond the end", 0, 10, 100, "150", 100},
        {"thousands marks", 0, 10, 10000, "1,234", 1230},
        {"distance and step made whole first", 0.5, 2.5, 20, "6.2", 8},
        {"a range that runs backwards", 5, 1, 3, "100", 5},
        {"a range that runs backwards, low value", 5, 1, 3, "0", 5},
        {"a step that rounds to nothing", 0, 0.4, 10, "3", 0.4},
        {"more steps than 16 bits count", 0, 1, 100000, "40000", 100000},
        {"an empty box keeps the position", 2, 1, 10, "", 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(typeAndOk(r.from, r.step, r.to, r.typed), r.want);
    }
    EXPECT_TRUE(prompter.messageTexts().empty()) << prompter.transcript();
}

TEST_F(InsertPoint, ArrowsCancelAndTheCloseBox)
{
    // The arrows move whole steps within the range; the up arrow reaches
    // the end.
    EXPECT_EQ(ask(0, 10, 100,
                  [&] {
                      click("UpDown1Down");
                      EXPECT_EQ(box().text(), QStringLiteral("0"));
                      type("90");
                      QFocusEvent out(QEvent::FocusOut);
                      QCoreApplication::sendEvent(&box(), &out);
                      EXPECT_EQ(dialog().LineValue, 90);
                      click("UpDown1Up");
                      EXPECT_EQ(box().text(), QStringLiteral("100"));
                      click("UpDown1Up");
                      EXPECT_EQ(box().text(), QStringLiteral("100"));
                      click("cmdOk");
                  }),
              100);

    EXPECT_EQ(ask(0, 10, 100,
                  [&] {
                      type("40");
                      click("cmdCancel");
                  }),
              -1);
    EXPECT_EQ(dialog().LineValue, 40);  // the position itself stays
    EXPECT_EQ(ask(0, 10, 100, [&] { dialog().close(); }), -1);

    // Typed text is kept a plain number; the window's own texts are not
    // filtered.
    EXPECT_EQ(ask(0, 0.25, 10,
                  [&] {
                      type("a1.234");
                      EXPECT_EQ(box().text(), QStringLiteral("1.23"));
                      click("cmdOk");
                  }),
              0.25);  // W(1.23) \ W(0.25) = 1 \ 0 = 0, then one step up
}

TEST_F(InsertPoint, LaidOutAndShownWithTheValues)
{
    ask(0.5, 2.5, 1234.75, [&] {
        EXPECT_EQ(dialog().windowTitle(), QStringLiteral("Insert Point"));
        EXPECT_EQ(dialog().findChild<QLabel*>("lblCaption")->text(), QStringLiteral("Pick a point"));
        EXPECT_EQ(dialog().findChild<QLabel*>("lblOffset")->text(), QStringLiteral("0.5"));
        EXPECT_EQ(dialog().findChild<QLabel*>("lblLength")->text(), QStringLiteral("1234.75"));
        EXPECT_EQ(dialog().findChild<QLabel*>("lblBy")->text(), QStringLiteral("2.5"));
        EXPECT_EQ(box().text(), QStringLiteral("0.5"));
        orv::testing::expectReadable(dialog(), "shown");
        dialog().grab().save(QStringLiteral("/tmp/orv-insert-point.png"));
        // Other calls are served while the dialog waits; a second request
        // for the dialog is refused and leaves it as it is.
        EXPECT_EQ(call("GetProdName"), QVariantList{QStringLiteral("00_1A")});
        QString error;
        EXPECT_EQ(call("GetLinePointFromUser", {QStringLiteral("again"), 1.0, 1.0, 5.0}, &error), QVariantList{});
        EXPECT_EQ(error, QStringLiteral("DataEntry.DataInterface.Error"));
        EXPECT_EQ(dialog().findChild<QLabel*>("lblCaption")->text(), QStringLiteral("Pick a point"));
        EXPECT_TRUE(dialog().isVisible());
        click("cmdOk");
    });
}

TEST_F(InsertPoint, ApplyToDrawingComponentAndXdata)
{
    auto& window = core::Form<Frm_Apply_Records_to_Drawing>();
    auto* list = window.findChild<QListWidget*>("lstCurrently_Assigned_Components");
    list->clear();
    EXPECT_EQ(call("GetSelCompName"), QVariantList{QString()});
    list->addItems({QStringLiteral("Seat"), QStringLiteral("Back **")});
    list->setCurrentRow(1);
    EXPECT_EQ(call("GetSelCompName"), QVariantList{QStringLiteral("Back **")});

    EXPECT_EQ(call("DoShowXdata", {QStringLiteral("CHAIR_SEAT"), QVariant::fromValue(short{12})}),
              QVariantList{QVariant::fromValue(short{12})});
    EXPECT_EQ(window.findChild<QLabel*>("lblCompName")->text(), QStringLiteral("CHAIR_SEAT"));
    EXPECT_EQ(window.findChild<QLabel*>("lblCompNum")->text(), QStringLiteral("12"));
    core::UnloadForm<Frm_Apply_Records_to_Drawing>();
}

}  // namespace
}  // namespace orv::cad
