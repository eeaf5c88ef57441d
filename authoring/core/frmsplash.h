#pragma once

#include <QWidget>

class QLabel;

namespace orv::core {

// The splash window start-up shows while it opens the database: no border
// or title bar, centred on the screen, not in the task bar; the emblem at the
// left and three lines of text (lblVersion in bold on top, then the legal
// notice).
class FrmSplash : public QWidget {
    Q_OBJECT
public:
    explicit FrmSplash(QWidget* parent = nullptr);

    QLabel* lblVersion = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace orv::core
