/*
 * Lets the attachment routines read and change a window's lists, description box and buttons
 * without knowing the widgets. Each list entry shows its text and carries its database number as
 * item data, so the number never has to be parsed from the text. The two lists and the description
 * box must be set before their methods are called; widgets that are only switched on or off may be
 * null.
 */
#include "authoring/items/attachmentcontrols.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace orv::items {

namespace {

// Takes null, since a window may lack some of the buttons.
void enable(QWidget* w, bool on)
{
    if (w)
        w->setEnabled(on);
}

}  // namespace

void AttachmentControls::clearDownloads()
{
    w_.downloads->clear();
}

void AttachmentControls::addDownload(const std::string& text, std::int32_t fileNo)
{
    w_.downloads->addItem(QString::fromStdString(text), fileNo);
}

int AttachmentControls::downloadCount() const
{
    return w_.downloads->count();
}

std::string AttachmentControls::downloadText(int i) const
{
    return w_.downloads->itemText(i).toStdString();
}

std::int32_t AttachmentControls::downloadFileNo(int i) const
{
    // An index outside the list yields an invalid QVariant, which toInt() turns into 0.
    return w_.downloads->itemData(i).toInt();
}

int AttachmentControls::downloadIndex() const
{
    // Qt gives -1 when nothing is selected.
    return w_.downloads->currentIndex();
}

void AttachmentControls::selectDownload(int i)
{
    w_.downloads->setCurrentIndex(i);
    // Comes after the index change because the routine gets this host and must find the new
    // selection in it.
    attachments::ShowDownloadDescription(db_, *this);
}

std::string AttachmentControls::downloadDescription() const
{
    return w_.description->text().toStdString();
}

void AttachmentControls::setDownloadDescription(const std::string& text)
{
    w_.description->setText(QString::fromStdString(text));
}

void AttachmentControls::setDownloadDescriptionEnabled(bool on)
{
    enable(w_.description, on);
}

void AttachmentControls::setDescriptionButtonsEnabled(bool on)
{
    enable(w_.updateDescription, on);
    enable(w_.cancelDescription, on);
}

void AttachmentControls::setDeleteDownloadEnabled(bool on)
{
    enable(w_.deleteDownload, on);
}

void AttachmentControls::setManuDownloadDeleteEnabled(bool on)
{
    enable(w_.manuDownloadDelete, on);
}

void AttachmentControls::clearDocuments()
{
    w_.documents->clear();
}

void AttachmentControls::addDocument(const std::string& text, std::int32_t docId)
{
    w_.documents->addItem(QString::fromStdString(text), docId);
}

int AttachmentControls::documentCount() const
{
    return w_.documents->count();
}

std::string AttachmentControls::documentText(int i) const
{
    return w_.documents->itemText(i).toStdString();
}

std::int32_t AttachmentControls::documentId(int i) const
{
    return w_.documents->itemData(i).toInt();
}

int AttachmentControls::documentIndex() const
{
    return w_.documents->currentIndex();
}

void AttachmentControls::selectDocument(int i)
{
    w_.documents->setCurrentIndex(i);
}

void AttachmentControls::setDocumentButtonsEnabled(attachments::AttachLevel level, bool on)
{
    // Levels 1 to 3 become array places 0 to 2; other levels are ignored.
    const int i = static_cast<int>(level) - 1;
    if (i < 0 || i > 2)
        return;
    enable(w_.documentDelete[i], on);
    enable(w_.documentView[i], on);
}

}  // namespace orv::items
