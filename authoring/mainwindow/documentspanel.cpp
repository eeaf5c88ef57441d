// The documents and downloads panel grpDandDBackgroud of the main window:
// its tooltips, the way back to the catalogue level and the description
// box's check. The attach, list, view and delete buttons run the attachment
// routines (frm_select_a_range.cpp); the level switches are
// SelectCatalogueLevel and SetDocPanelForRange.

#include <algorithm>

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include "authoring/base/textchecks.h"
#include "authoring/core/appstate.h"
#include "authoring/core/controlhelpers.h"
#include "authoring/mainwindow/backcolour.h"
#include "authoring/mainwindow/frm_select_a_range.h"

namespace orv::mainwindow {

namespace {

// The longest download description the author may keep.
constexpr int MaxDescription = 250;

}  // namespace

void Frm_Select_a_Range::connectDocumentsPanel()
{
    const std::pair<QWidget*, const char*> tips[] = {
        {cmbRangeDocs, "select from list"},
        {cmdAddManuDocs, "add HTML document about catalog"},
        {cmdViewDoc, "View Document"},
        {cmdMdocDel, "delete document reference"},
        {cmdAddDocs, "add HTML document about category"},
        {cmdViewRangeDoc, "View Document"},
        {cmdRdocDel, "Delete Document Reference"},
        {cmbDownLoadList, "select file(s)"},
        {txtDownLoadDescription, "add description"},
        {cmdUpdateDownloadDescription, "update description"},
        {cmdCancelDownloadDescription, "cancel description changes"},
        {cmdManuDownLoads, "attach file at catalog level for Internet download"},
        {cmdManuDownloadDel, "delete file"},
        {cmdAddDownload, "attach file at category level for Internet download"},
        {cmdDeleteDownload, "delete file"},
        {cmdSetupManuDocs, "add documents or files about catalogue"},
    };
    for (const auto& [control, tip] : tips)
        control->setToolTip(QString::fromUtf8(tip));

    // A few lines of description with a vertical scroll bar; typed line
    // breaks become blanks when the box is left.
    txtDownLoadDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtDownLoadDescription->setTabChangesFocus(true);
    txtDownLoadDescription->setFixedHeight(std::max(txtDownLoadDescription->minimumSizeHint().height(),
                                                    txtDownLoadDescription->fontMetrics().lineSpacing() * 3 +
                                                        2 * txtDownLoadDescription->frameWidth() + 8));
    txtDownLoadDescription->installEventFilter(this);

    connect(cmdSetupManuDocs, &QPushButton::clicked, this, &Frm_Select_a_Range::cmdSetupManuDocs_Click);
}

void Frm_Select_a_Range::cmdSetupManuDocs_Click()
{
    SelectCatalogueLevel(core::catDb(), *this);
    setDocumentsBackground(CatalogueLevelColour);
}

void Frm_Select_a_Range::txtDownLoadDescription_LostFocus()
{
    // The cleaned text goes back into the box only when cleaning changed it,
    // so that leaving an unchanged box does not count as an edit.
    std::string text = txtDownLoadDescription->toPlainText().toStdString();
    core::CleanText(text);
    if (core::qs(text) != txtDownLoadDescription->toPlainText())
        txtDownLoadDescription->setPlainText(core::qs(text));
    if (!core::CheckTextLength(text, MaxDescription))
        txtDownLoadDescription->setFocus(Qt::OtherFocusReason);
}

}  // namespace orv::mainwindow
