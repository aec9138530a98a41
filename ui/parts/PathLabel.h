#pragma once

// The bordered label in which a window names a file by its whole path.

#include <QLabel>

namespace kestrova::ui {

// Holds a path as its text and shows it elided in the middle when it is wider than the
// label, so that the file's own name stays in view; the whole path is its tooltip. A long
// path never widens the window.
class PathLabel : public QLabel {
    Q_OBJECT

public:
    explicit PathLabel(QWidget* parent = nullptr);

    // Sets the text and the tooltip to path.
    void setPath(const QString& path);

    // The text as the label shows it at its current width.
    [[nodiscard]] QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kestrova::ui
