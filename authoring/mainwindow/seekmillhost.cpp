/*
 * Loads the search-index builder on first use, passes calls to it by dispatch id and writes the
 * events it raises into the window's lines. Calls go out through call(), which gets the control
 * from control(); events come back through sink_ to onEvent, which picks the target by id. The
 * host also installs itself as the core's master searches control, with files_ answering while
 * nothing is loaded.
 */
#include "authoring/mainwindow/seekmillhost.h"

#include <vector>

#include <QCoreApplication>
#include <QLineEdit>

#include "authoring/core/controlhelpers.h"
#include "authoring/mainwindow/backcolour.h"
#include "authoring/mainwindow/frm_select_a_range.h"
#include "authoring/publishing/keywordsearchbuild.h"
#include "platform/ui/prompter.h"
#include "seekmill/registration.h"

namespace orv::mainwindow {

namespace {

// A string comes back as it is and a 32-bit number in decimal; an index past the end or a value of
// another type gives an empty string.
std::string textOf(std::span<const seekmill::DispatchValue> args, std::size_t at = 0)
{
    if (at < args.size()) {
        if (const auto* s = std::get_if<std::string>(&args[at]))
            return *s;
        if (const auto* n = std::get_if<std::int32_t>(&args[at]))
            return std::to_string(*n);
    }
    return {};
}

void show(QLineEdit& box, const std::string& text)
{
    box.setText(core::qs(text));
    // A text longer than its box (the half-line that says how many rows the
    // build skipped): its first words in view, the whole text as the tip.
    if (box.fontMetrics().horizontalAdvance(box.text()) > box.contentsRect().width()) {
        box.setCursorPosition(0);
        box.setToolTip(box.text());
    } else {
        box.setToolTip(QString());
    }
    box.repaint();
    // Other handlers can run here, before the control has returned from raising its event.
    QCoreApplication::processEvents();
}

}  // namespace

SeekmillHost::SeekmillHost(Frm_Select_a_Range& window)
    : window_(window), sink_([this](int id, std::span<const seekmill::DispatchValue> args) { onEvent(id, args); })
{
    previous_ = core::setMasterSearchesControl(this);
}

SeekmillHost::~SeekmillHost()
{
    // The earlier control is put back only if this host is still the installed one, so a later
    // replacement is not undone.
    if (&core::masterSearchesControl() == this)
        core::setMasterSearchesControl(previous_);
}

seekmill::ISeekmill* SeekmillHost::control()
{
    if (!loaded_) {
        std::string why;
        loaded_ = seekmill::loadControl(seekmill::identity::ProgId, &why);
        if (!loaded_) {
            ui::msgBox("The search index builder control " + std::string(seekmill::identity::ProgId) +
                           " could not be loaded:\r\n" + why,
                       ui::mb::Critical, "Seekmill");
            return nullptr;
        }
        // Done once per load. sink_ is declared before loaded_ and so destroyed after it, which
        // keeps the sink alive as long as this holder of the control; keep that order.
        loaded_->control().Advise(&sink_);
    }
    return &loaded_->control();
}

seekmill::DispatchValue SeekmillHost::call(int dispid, std::initializer_list<seekmill::DispatchValue> args)
{
    seekmill::ISeekmill* c = control();
    if (c == nullptr)
        throw seekmill::DispatchError("The search index builder control is not available");
    const std::vector<seekmill::DispatchValue> values(args);
    return seekmill::invoke(*c, dispid, values);
}

bool SeekmillHost::isTrue(const seekmill::DispatchValue& value)
{
    if (const auto* b = std::get_if<bool>(&value))
        return *b;
    if (const auto* n = std::get_if<std::int32_t>(&value))
        return *n != 0;
    return false;
}

void SeekmillHost::SetMasterDir(const std::string& Dir)
{
    // The files get the directory first, so the fallback has it even when the control cannot be
    // loaded. Testing control() then keeps call() from throwing.
    files_.SetMasterDir(Dir);
    if (control() != nullptr)
        call(seekmill::dispid::SetMasterDir, {Dir});
}

bool SeekmillHost::DoTestManuInSearches(std::int32_t ManuID)
{
    // Tests loaded_ rather than control(), so asking neither starts a load nor brings up its
    // failure message.
    if (loaded_ == nullptr)
        return files_.DoTestManuInSearches(ManuID);
    return isTrue(call(seekmill::dispid::DoTestManuInSearches, {ManuID}));
}

void SeekmillHost::onEvent(int dispid, std::span<const seekmill::DispatchValue> args)
{
    Frm_Select_a_Range& w = window_;
    switch (dispid) {
    case seekmill::dispid::ReportStringOne:
        show(*w.Text1, textOf(args));
        break;
    case seekmill::dispid::ReportCountOne:
    case seekmill::dispid::ReportStringTwo:
        show(*w.Text2, textOf(args));
        break;
    case seekmill::dispid::ReportError:
        // Coloured before show, whose repaint then brings up the text and its background together.
        setBackColour(*w.Text1, publishing::ErrorStateColour);
        show(*w.Text1, textOf(args));
        // The failure's first words in view; its whole text (why the
        // catalogue could not be opened, and who holds it) as the tip.
        w.Text1->setCursorPosition(0);
        // Must come after show, which clears the tip when the text fits the box.
        w.Text1->setToolTip(core::qs(textOf(args)));
        break;
    case seekmill::dispid::ReportCountTwo:
        show(*w.Text3, textOf(args));
        break;
    case seekmill::dispid::TestTables:
        ui::msgBox(textOf(args, 0) + " " + textOf(args, 1));
        break;
    default:
        break;
    }
}

}  // namespace orv::mainwindow
