#pragma once

#include <QComboBox>

namespace orv::mainwindow {

// A category box: a drop-down list whose entries are picked, never typed.
// It raises clicked(index) once for every pick: when the author picks an
// entry (also the one already selected) and when code changes the selected
// entry (setCurrentIndex, -1 for none). Printable keys are discarded, so
// typing into the box changes nothing; the arrow keys still move the
// selection.
class LevelBox : public QComboBox {
    Q_OBJECT
public:
    explicit LevelBox(QWidget* parent = nullptr);

signals:
    void clicked(int index);

protected:
    void showPopup() override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // Set when the selection changed since the author began a pick, so the
    // pick's activation does not raise a second click.
    bool changed_ = false;
};

}  // namespace orv::mainwindow
