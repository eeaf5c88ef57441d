#pragma once

#include <cstdint>
#include <string>

#include <QDialog>

class QLabel;
class QPushButton;

namespace orv::keywords {

// Asks whether a word that categories, items or item components below a
// category already carry is to move up to that category. Created on first
// use (core::Form), shown modally and centred on its owner, without a close
// box; Yes and No only hide it. The caller sets Word and Msg before showing
// it and reads DoIt after:
//   Msg 1 sub-categories carry the word, 2 items, 3 both;
//   Msg 4 item components in sub-categories, 5 item components, 6 item
//   components and sub-categories (the component style words of the main
//   window).
class frmKwdReplace : public QDialog {
    Q_OBJECT
public:
    explicit frmKwdReplace(QWidget* owner = nullptr);

    std::string Word;
    std::int16_t Msg = 0;
    bool DoIt = false;

    // Sets Word and Msg, shows the dialog modally over `owner` and returns
    // DoIt.
    static bool ask(QWidget* owner, const std::string& Word, std::int16_t Msg);

    // Shows the dialog modally over `owner` with the Word and Msg set.
    void ShowModal(QWidget* owner);

    void Form_Activate();
    void cmdYes_Click();
    void cmdNo_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void showEvent(QShowEvent* event) override;

private:
    QLabel* lblMessages_ = nullptr;
    QPushButton* cmdYes_ = nullptr;
    QPushButton* cmdNo_ = nullptr;
    QWidget* owner_ = nullptr;
};

}  // namespace orv::keywords
