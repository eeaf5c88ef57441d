/*
 * Asks for a new catalogue's title and currency symbol and stores them. The constructor stacks the
 * panels, and the work is done in cmdExit_Click: it checks both lengths, writes the symbol into
 * Db, passes the title to the main window and then accepts. A failed check or a database error
 * leaves the dialog open with the author's text in place. Db must be set before the dialog is
 * shown.
 */
#include "authoring/core/frmsetupcataloguedata.h"
#include "authoring/core/controlhelpers.h"

#include <algorithm>

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextDocument>
#include <QTextOption>
#include <QToolButton>
#include <QVBoxLayout>

#include "authoring/core/appstate.h"
#include "authoring/core/controlbuild.h"
#include "authoring/core/databaselocation.h"
#include "authoring/core/forms.h"
#include "authoring/core/helpviewer.h"
#include "authoring/base/textchecks.h"
#include "authoring/core/windowkit.h"
#include "platform/ui/prompter.h"
#include "platform/ui/units.h"

namespace orv::core {

namespace {

// Wrapping matters because the window has a fixed width: without it a long sentence would be cut
// off.
QLabel* wrapped(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

}  // namespace

// Each box and label is a child of its panel and each panel a child of the dialog, so Qt deletes
// them all together with it.
FrmSetUpCatalogueData::FrmSetUpCatalogueData(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("frmSetUpCatalogueData");
    setWindowTitle(QStringLiteral("Catlogue Settings"));
    setModal(true);
    setFixedSizeTwips(*this, 4545, 6735);

    auto* heading = new QLabel(QStringLiteral("Welcome to Orvanta"), this);
    heading->setObjectName("lblWelcome");
    heading->setAlignment(Qt::AlignHCenter);
    QFont headingFont = heading->font();
    headingFont.setPointSizeF(13.5);
    heading->setFont(headingFont);

    auto* titlePanel = raisedPanel(this);
    txtManuTitle = new QPlainTextEdit(titlePanel);
    txtManuTitle->setObjectName("txtManuTitle");
    txtManuTitle->setToolTip(QStringLiteral("type catalogue title here"));
    // defaultTextOption() returns a copy, so the changed option has to be set on the document
    // again to take effect.
    QTextOption centred = txtManuTitle->document()->defaultTextOption();
    centred.setAlignment(Qt::AlignHCenter);
    txtManuTitle->document()->setDefaultTextOption(centred);
    // The design's height, or the box's smallest readable one when that is more.
    txtManuTitle->setFixedHeight(std::max(ui::windowPixels(735), txtManuTitle->minimumSizeHint().height()));
    auto* titleLines = new QVBoxLayout(titlePanel);
    titleLines->addWidget(txtManuTitle);
    titleLines->addWidget(wrapped(QStringLiteral("Please give your catalogue a title. Keep this to 50 characters or "
                                                 "less. You can change the title later on the System panel"),
                                  titlePanel));

    auto* currencyPanel = raisedPanel(this);
    auto* lblCurrency = new QLabel(QStringLiteral("Currency Symbol"), currencyPanel);
    lblCurrency->setObjectName("lblCurrencySymbol");
    txtCurrencySymbol = new QLineEdit(currencyPanel);
    txtCurrencySymbol->setObjectName("txtCurrencySymbol");
    // 900 twips is five eighths of an inch, room for a short symbol.
    txtCurrencySymbol->setFixedWidth(ui::windowPixels(900));
    auto* currencyRow = new QHBoxLayout;
    currencyRow->addWidget(lblCurrency);
    currencyRow->addWidget(txtCurrencySymbol);
    currencyRow->addStretch(1);
    auto* currencyLines = new QVBoxLayout(currencyPanel);
    currencyLines->addLayout(currencyRow);
    currencyLines->addWidget(wrapped(QStringLiteral("The currency symbol is shown with the costs of the records in your "
                                                    "catalogue. You can change it later in the Utilities window."),
                                     currencyPanel));

    auto* helpPanel = raisedPanel(this);
    auto* helpLines = new QVBoxLayout(helpPanel);
    helpLines->addWidget(wrapped(QStringLiteral("For detailed illustrated instructions on getting started, and for help "
                                                "at any time on how to use the software, click the \"?\" button"),
                                 helpPanel));

    auto* exitPanel = raisedPanel(this);
    cmdExit = new QToolButton(exitPanel);
    cmdExit->setObjectName("cmdExit");
    cmdExit->setToolTip(QStringLiteral("Update"));
    cmdExit->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    auto* exitRow = new QHBoxLayout(exitPanel);
    exitRow->addStretch(1);
    exitRow->addWidget(cmdExit);
    exitRow->addStretch(1);

    auto* column = new QVBoxLayout(this);
    column->addWidget(heading);
    column->addWidget(titlePanel);
    column->addWidget(currencyPanel);
    column->addWidget(helpPanel);
    column->addWidget(exitPanel, 0, Qt::AlignHCenter);

    connect(cmdExit, &QToolButton::clicked, this, &FrmSetUpCatalogueData::cmdExit_Click);

    // Both boxes start empty; a title or symbol to be shown for editing has to be put in after
    // construction.
    txtManuTitle->clear();
    txtCurrencySymbol->clear();
}

void FrmSetUpCatalogueData::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred on the screen and not on an owner, so the position does not depend on the main
    // window's state.
    centreOnScreen(*this);
}

void FrmSetUpCatalogueData::reject()
{
    // Escape does not close the dialog: only a stored title does.
}

void FrmSetUpCatalogueData::closeEvent(QCloseEvent* event)
{
    // The author cannot close it; the program closing its windows can.
    if (!globals().ProgramEnding)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void FrmSetUpCatalogueData::cmdExit_Click()
{
    // Both lengths are checked before anything is written, so a text that is too long stops the
    // whole step. The 50 agrees with the limit printed under the title box; the symbol may have
    // 10.
    if (!CheckTextLength(*txtManuTitle, 50))
        return;
    if (!CheckTextLength(*txtCurrencySymbol, 10))
        return;
    try {
        const std::string symbol = txtCurrencySymbol->text().toStdString();
        // An empty box means no change: the symbol already in the database stays. The symbol is
        // written before the title is looked at, so a missing title does not hold it back, and the
        // next press writes it again.
        if (!symbol.empty())
            SetCurrencySymbol(Db, symbol);
        const std::string title = txtManuTitle->toPlainText().toStdString();
        if (title.empty()) {
            ui::msgBox("Enter catalogue title", ui::mb::Critical, "Catalogue settings");
            return;
        }
        // The main window stores the title; this dialog uses Db for the symbol only. The call lies
        // inside the try so that a database error is reported here and the dialog stays open.
        MainWindow().SetUpCatlogueTitle(title);
    } catch (const dao::Error& e) {
        // Nothing stored this time; the dialog stays for another try.
        ui::msgBox(std::to_string(e.number()) + " " + e.description(), ui::mb::OKOnly);
        return;
    }
    try {
        // Called only once the title is stored, and in a try of its own, so that a failure here
        // neither loses the title nor keeps the dialog open.
        CatalogueSettingsAnswered();
    } catch (const std::exception&) {
        // The settings file refused the change: the question comes again at
        // the next start, which is harmless.
    }
    // Each failure above has returned by now, so an accepted result means that a title was stored.
    // accept() is needed because reject() does nothing.
    accept();
}

}  // namespace orv::core
