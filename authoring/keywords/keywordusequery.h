#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QDialog>

#include "authoring/keywords/dictionary.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace orv::keywords {

// Asks whether a word already in the dictionary under other types is to get
// another definition. Created on first use (core::Form) and afterwards only
// shown and hidden; the close box and Escape act as cmdCancel.
class KeyWordUseQuery : public QDialog {
    Q_OBJECT
public:
    explicit KeyWordUseQuery(QWidget* owner = nullptr);

    // True when the author chose "Add Definition".
    bool Result = false;

    // Shows the question modally over `owner`; the author's answer.
    static bool ask(QWidget* owner, const NewDefinitionQuestion& question);

    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void showEvent(QShowEvent* event) override;

private:
    QLabel* lblTheWord_ = nullptr;
    QLabel* Label2_ = nullptr;
    QPlainTextEdit* txtExistingDefs_ = nullptr;
    QLabel* Label3_ = nullptr;
    QPlainTextEdit* txtNewType_ = nullptr;
    QLabel* Label1_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
    QToolButton* cmdCancel_ = nullptr;
    QWidget* owner_ = nullptr;
};

// The dialog as the dictionary's question. beforeShowing runs right before
// the dialog opens (the assignment window marks its next activation as the
// dialog's).
class KeywordUseDialog : public KeywordUseQuestion {
public:
    explicit KeywordUseDialog(QWidget* owner, std::function<void()> beforeShowing = {})
        : owner_(owner), beforeShowing_(std::move(beforeShowing))
    {
    }
    bool addExtraDefinition(const NewDefinitionQuestion& question) override;

private:
    QWidget* owner_;
    std::function<void()> beforeShowing_;
};

// CheckNewKeyword on the current catalogue (CatDb), asking through the
// dialog.
bool CheckNewKeyword(const std::string& Word, std::int16_t Flags, QWidget* owner = nullptr);

// The word-entry sequence on a keyword box of type Flags, on the current
// catalogue: the box receives the cleaned text unless IsValidKeyword refused
// it. Every box in which an author types a new keyword calls this.
KeywordEntry EnterKeyword(QLineEdit& box, std::int16_t Flags, KeywordUseQuestion& ask,
                          const KeywordLinkWrite& link = {});
KeywordEntry EnterKeyword(QLineEdit& box, std::int16_t Flags);

}  // namespace orv::keywords
