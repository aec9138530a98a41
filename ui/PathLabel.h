#pragma once

// The label of the analysis and bar graph windows that names the decoded data file.

#include <QLabel>
#include <QString>

namespace kestrova::ui {

// Named "TlmFile". Shows the path as plain text and never widens its window: a long path
// shows what fits, and the whole path is its tooltip.
class PathLabel : public QLabel {
public:
    explicit PathLabel(QWidget* parent);

    void setPath(const QString& path);
    // The whole path, however the label shows it.
    const QString& path() const { return path_; }

private:
    QString path_;
};

}  // namespace kestrova::ui
