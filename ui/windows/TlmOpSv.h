#pragma once

// The one file window of the program.

#include <QDialog>
#include <QString>

#include "ui/state/FileLogic.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kestrova::ui {

class AppState;

// Picks a data file to analyse ("OPEN"), picks the name a text is saved under and writes
// it ("SAVE", "GRAPH"), or picks the name of a picture file for its caller ("ORES"). The
// caller chooses through the mode word in Tag. The folder list starts at the process's
// current folder, which OK and a click in the file list move. The chosen path goes to
// AppState::setTlmFile when a data file is picked, a text written or a name handed on.
class TlmOpSv : public QDialog {
    Q_OBJECT

public:
    TlmOpSv(AppState& state, QWidget* parent = nullptr);

    // Makes the window ready to be shown for mode: sets Tag and the title, empties the
    // name box, lists by the main window's file pattern and colours the field where the
    // user is expected to act in the window-background colour.
    void Prepare(const QString& mode, const QString& title);

    // The text that OK writes in modes "SAVE" and "GRAPH".
    void setTextToSave(const QString& text) { textToSave_ = text; }

    // The extensions a name handed on in mode "ORES" may end in ({".png", ".csv"}); one
    // that ends in none of them gets the first. Empty, the default, adds none. The
    // overwrite question and the handed name are about the name with its extension: the
    // file that will be written.
    void setPictureExtensions(const QStringList& extensions) { pictureExtensions_ = extensions; }

    // The mode word; Yes to the overwrite question turns "SAVE" into "SAVEOK" and so on.
    const QString& Tag() const { return tag_; }

    // The folder the lists show.
    const QString& folder() const { return folder_; }

    // After OK: the composed path of the chosen file.
    const QString& composedPath() const { return composedPath_; }

    // After OK in mode "ORES": the name typed or picked, as the name box held it, with the
    // picture extension added when it lacked it.
    const QString& handedName() const { return handedName_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onOkFileClicked();
    void onNoFileClicked();
    void onEndComdClicked();
    void onDir1ItemDoubleClicked(QTreeWidgetItem* item);
    void onDir1CurrentItemChanged();
    void onFile1SelectionChanged();
    void onFile1ItemDoubleClicked(QListWidgetItem* item);

    void showFolder(const QString& path);
    void fillFolderList();
    void fillFileList();
    QString selectedFileName() const;

    AppState& state_;
    QString tag_;
    QString folder_;
    QString pattern_;
    QString textToSave_;
    QStringList pictureExtensions_;
    // The folder's entries, read by fillFolderList for both lists.
    FolderEntries entries_;
    QString composedPath_;
    QString handedName_;

    QTreeWidget* dir1_;
    QListWidget* file1_;
    QLineEdit* nowFile_;
    QPushButton* okFile_;
    QPushButton* noFile_;
    QPushButton* endComd_;
};

}  // namespace kestrova::ui
