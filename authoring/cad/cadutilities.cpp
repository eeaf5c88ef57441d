/*
 * Ties the Utilities window's controls to the catalogue file check and the CAD menu builder.
 * Controls are looked up by name at each call, and a missing one reads as unchecked or empty
 * rather than failing. Both long jobs report through the same progress function, which writes to
 * the label lblList.
 */
#include "authoring/cad/cadutilities.h"

#include <functional>
#include <string>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include "authoring/cad/cadmenus.h"
#include "authoring/cad/cataloguefiles.h"
#include "authoring/core/utility.h"

namespace orv::cad {

namespace {

// A check box counts only when checked (value 1); greyed is off.
bool checked(QWidget& window, const char* name)
{
    // Searching for the common base class finds check boxes and radio buttons alike. Check boxes
    // then need their own test, since isChecked() is also true for a greyed one.
    auto* b = window.findChild<QAbstractButton*>(QString::fromLatin1(name));
    if (auto* box = qobject_cast<QCheckBox*>(b))
        return box->checkState() == Qt::Checked;
    return b && b->isChecked();
}

std::string boxText(QWidget& window, const char* name)
{
    auto* box = window.findChild<QLineEdit*>(QString::fromLatin1(name));
    return box ? box->text().toStdString() : std::string();
}

void setBoxText(QWidget& window, const char* name, const std::string& text)
{
    if (auto* box = window.findChild<QLineEdit*>(QString::fromLatin1(name)))
        box->setText(QString::fromStdString(text));
}

// The progress label lblList, repainted at once.
std::function<void(const std::string&)> progressLabel(QWidget& window)
{
    // The label is looked up once and its pointer copied into the function, so the function must
    // not outlive the window. repaint() draws at once; update() would wait for the event loop,
    // which does not run during a walk.
    QLabel* label = window.findChild<QLabel*>(QStringLiteral("lblList"));
    return [label](const std::string& text) {
        if (!label)
            return;
        label->setText(QString::fromStdString(text));
        label->repaint();
    };
}

// Holds a reference to the window, so it may live no longer than the window does;
// CheckCatalogueFiles keeps it on the stack for one run.
class UtilitiesFileChecks final : public CatalogueFileCheckView {
public:
    explicit UtilitiesFileChecks(QWidget& window) : window_(window), progress_(progressLabel(window)) {}
    bool CheckR12() override { return checked(window_, "ChkR12Dwg"); }
    bool CheckSlides() override { return checked(window_, "ChkSlides"); }
    bool CheckDxf() override { return checked(window_, "chkDxf"); }
    void Progress(const std::string& text) override { progress_(text); }

private:
    QWidget& window_;
    std::function<void(const std::string&)> progress_;
};

}  // namespace

void CheckCatalogueFiles(QWidget& utilities)
{
    UtilitiesFileChecks view(utilities);
    // The argument type selects the overload from cataloguefiles.h, so this is not a recursive
    // call.
    CheckCatalogueFiles(view);
}

void MenuBaseNameLostFocus(QWidget& utilities)
{
    // The stripped text is written back before the empty test, so a box holding nothing but spaces
    // is cleared while the two release names stay as they were. "Parts" gives "PartsR12" and
    // "PartsR13".
    const std::string base = core::StripSpaces(boxText(utilities, "txtBaseName"));
    setBoxText(utilities, "txtBaseName", base);
    if (base.empty())
        return;
    setBoxText(utilities, "txtR12Name", base + "R12");
    setBoxText(utilities, "txtR13Name", base + "R13");
}

void MakeMenusClick(QWidget& utilities)
{
    CadMenuChoice choice;
    choice.R12 = checked(utilities, "optR12");
    choice.R13 = checked(utilities, "optR13");
    choice.R12Name = boxText(utilities, "txtR12Name");
    choice.R13Name = boxText(utilities, "txtR13Name");
    MakeMenus(choice, progressLabel(utilities));
}

}  // namespace orv::cad
