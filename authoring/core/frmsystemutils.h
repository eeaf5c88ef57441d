#pragma once

#include <string>

#include <QWidget>

class QLabel;

namespace orv::core {

// System Settings, where the author tells ovmaker where its databases are.
// Created on first use (Form<FrmSystemUtils>()) and kept. Start-up shows it
// when it cannot open or accept the system database, with the reason in
// lblDbName on a red background. Leaving it by its close box shows the main
// window.
class FrmSystemUtils : public QWidget {
    Q_OBJECT
public:
    explicit FrmSystemUtils(QWidget* parent = nullptr);

    // The heading of the database location; start-up writes its failure
    // texts here.
    QLabel* lblDbName = nullptr;

    // Shows a start-up failure: lblDbName gets a red background and the text.
    void ShowDbNameFailure(const std::string& text);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

}  // namespace orv::core
