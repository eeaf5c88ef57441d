#pragma once

#include <string>

#include <QDialog>

class QLabel;
class QPushButton;

namespace orv::attachments {

// The batch import's two questions. Each is made afresh for one showing,
// centred on the screen, and its buttons store their answer and hide it;
// the close box leaves the answer at 0.

// "Import All or One Image ?" when a single file of the list is selected.
// Response: 0 cancel (also the close box), 1 one, 2 all.
class frmBatchOPtion : public QDialog {
    Q_OBJECT
public:
    explicit frmBatchOPtion(QWidget* owner = nullptr);

    int Response = 0;

    QPushButton* cmdAll = nullptr;
    QPushButton* cmdOne = nullptr;
    QPushButton* cmdCancel = nullptr;

    // Shows the question modally and returns Response.
    static int ask(QWidget* owner);

protected:
    void showEvent(QShowEvent* event) override;
};

// The question before a file whose name an item of the category already
// has as its long description. DuplicateOPtion: 0 no answer (the close
// box), 1 skip this file, 2 create from it, 3 skip all duplicates, 4 create
// from all files.
class frmBatchRepeatImage : public QDialog {
    Q_OBJECT
public:
    explicit frmBatchRepeatImage(QWidget* owner = nullptr);

    std::string ProductName;
    int DuplicateOPtion = 0;

    QLabel* lblPrompt = nullptr;
    QPushButton* cmdCreateThis = nullptr;
    QPushButton* cmdSkipThis = nullptr;
    QPushButton* cmdCreateAll = nullptr;
    QPushButton* cmdSkipAll = nullptr;

    // Each activation: no answer yet, the prompt names ProductName.
    void Form_Activate();
    // Shows the question for a file modally and returns DuplicateOPtion.
    static int ask(QWidget* owner, const std::string& ProductName);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void answer(int option);
};

}  // namespace orv::attachments
