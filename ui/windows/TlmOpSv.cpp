#include "ui/windows/TlmOpSv.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/base/BusyPointer.h"
#include "ui/base/Keys.h"
#include "ui/base/Messages.h"
#include "ui/base/Placement.h"
#include "ui/base/ProgramEnd.h"
#include "ui/state/AppState.h"
#include "ui/state/FileLogic.h"
#include "ui/windows/TlmMsge.h"

namespace kestrova::ui {

namespace {
constexpr int kPathRole = Qt::UserRole;
constexpr int kShrunkListHeightPx = 96;

// Gives field the background of role as the window's palette has it.
void SetFieldBackground(QWidget* field, QPalette::ColorRole role) {
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, field->window()->palette().color(role));
    field->setPalette(palette);
}
}  // namespace

TlmOpSv::TlmOpSv(AppState& state, QWidget* parent)
    : QDialog(parent),
      state_(state),
      folder_(QDir::currentPath()),
      pattern_(state.filePattern),
      dir1_(new QTreeWidget(this)),
      file1_(new QListWidget(this)),
      nowFile_(new QLineEdit(this)),
      okFile_(new QPushButton(QStringLiteral("OK"), this)),
      noFile_(new QPushButton(QStringLiteral("Cancel"), this)),
      endComd_(new QPushButton(QStringLiteral("Exit"), this)) {
    setObjectName(QStringLiteral("TlmOpSv"));
    dir1_->setObjectName(QStringLiteral("Dir1"));
    file1_->setObjectName(QStringLiteral("File1"));
    nowFile_->setObjectName(QStringLiteral("NowFile"));
    okFile_->setObjectName(QStringLiteral("OkFile"));
    noFile_->setObjectName(QStringLiteral("NoFile"));
    endComd_->setObjectName(QStringLiteral("EndComd"));

    dir1_->setHeaderHidden(true);
    dir1_->setRootIsDecorated(false);
    dir1_->setIndentation(14);
    dir1_->setMinimumSize(210, 240);
    file1_->setMinimumSize(210, 240);
    file1_->setSortingEnabled(false);
    // Every entry is one line of text: the list need not measure each of many thousands.
    file1_->setUniformItemSizes(true);

    auto* label1 = new QLabel(QStringLiteral("File Name :"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setBuddy(nowFile_);

    okFile_->setDefault(true);
    noFile_->setAutoDefault(false);
    endComd_->setAutoDefault(false);
    for (QPushButton* button : {okFile_, noFile_, endComd_}) button->setMinimumSize(92, 32);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(okFile_);
    buttons->addWidget(noFile_);
    buttons->addWidget(endComd_);
    buttons->addStretch();

    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    nameRow->addWidget(label1);
    nameRow->addWidget(nowFile_, 1);

    auto* layout = new QGridLayout(this);
    layout->setHorizontalSpacing(10);
    layout->addWidget(dir1_, 0, 0, 2, 1);
    layout->addWidget(file1_, 0, 1);
    layout->addLayout(nameRow, 1, 1);
    layout->addLayout(buttons, 0, 2, 2, 1);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);

    connect(okFile_, &QPushButton::clicked, this, &TlmOpSv::onOkFileClicked);
    connect(noFile_, &QPushButton::clicked, this, &TlmOpSv::onNoFileClicked);
    connect(endComd_, &QPushButton::clicked, this, &TlmOpSv::onEndComdClicked);
    connect(dir1_, &QTreeWidget::itemDoubleClicked, this, &TlmOpSv::onDir1ItemDoubleClicked);
    // The folder highlighted is the folder listed: a click or an arrow key lists it. The
    // list is rebuilt after the tree's own handling of the click has ended.
    connect(dir1_, &QTreeWidget::currentItemChanged, this, [this] {
        QMetaObject::invokeMethod(this, &TlmOpSv::onDir1CurrentItemChanged, Qt::QueuedConnection);
    });
    dir1_->installEventFilter(this);
    connect(file1_, &QListWidget::itemSelectionChanged, this, &TlmOpSv::onFile1SelectionChanged);
    connect(file1_, &QListWidget::itemDoubleClicked, this, &TlmOpSv::onFile1ItemDoubleClicked);

    // OK is pressed by Enter from the lists and the name box; a focused Cancel or Exit
    // takes Enter itself.
    LetEnterPressFocusedButton(this);
    fillFolderList();
    fillFileList();
    resize(sizeHint());
    // On a small screen the lists give up height.
    dir1_->setMinimumHeight(kShrunkListHeightPx);
    file1_->setMinimumHeight(kShrunkListHeightPx);
    CentreOnScreen(this);
}

void TlmOpSv::Prepare(const QString& mode, const QString& title) {
    tag_ = mode;
    setWindowTitle(title);
    nowFile_->clear();
    if (pattern_ != state_.filePattern) {
        pattern_ = state_.filePattern;
        fillFileList();
    }
    const bool opening = mode == kModeOpen;
    SetFieldBackground(dir1_, QPalette::Base);
    SetFieldBackground(nowFile_, opening ? QPalette::Button : QPalette::Base);
    SetFieldBackground(file1_, opening ? QPalette::Base : QPalette::Button);
    (opening ? static_cast<QWidget*>(file1_) : nowFile_)->setFocus();
}

void TlmOpSv::onOkFileClicked() {
    const QString name = nowFile_->text();
    if (name.isEmpty()) {
        QApplication::beep();
        return;
    }
    tag_ = PlainWord(tag_);
    QDir::setCurrent(folder_);
    if (name.startsWith(QLatin1Char('*'))) return;

    if (tag_ == kModeOpen) {
        composedPath_ = ComposePath(folder_, name);
        state_.setTlmFile(composedPath_);
        accept();
        return;
    }

    // Every save asks about the file it will write, extension included.
    const QString written = tag_ == kModeOres ? NameWithExtension(name, pictureExtensions_) : name;
    const QString path = ComposePath(folder_, written);
    composedPath_ = path;

    // An existing file is replaced only after the user said so, whether its name was
    // picked in the list or typed.
    if (QFileInfo::exists(path)) {
        QApplication::beep();
        TlmMsge question(this);
        if (question.exec() == QDialog::Accepted) tag_ = ConfirmedWord(tag_);
        if (tag_ == PlainWord(tag_)) return;
    }

    // The windows name a file to save only once it was written or handed on, so none of
    // them shows a name the user declined or that could not be written.
    if (PlainWord(tag_) == kModeOres) {
        handedName_ = written;
        state_.setTlmFile(path);
        accept();
        return;
    }

    QString reason;
    if (!WriteTextFile(path, textToSave_, &reason)) {
        ShowMessage(this, QStringLiteral("The file %1 could not be saved: %2").arg(path, reason));
        return;
    }
    state_.setTlmFile(path);
    accept();
}

bool TlmOpSv::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the folder list opens the folder instead of pressing OK.
    if (watched == dir1_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && dir1_->currentItem() != nullptr) {
            onDir1ItemDoubleClicked(dir1_->currentItem());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TlmOpSv::onNoFileClicked() {
    reject();
}

void TlmOpSv::onEndComdClicked() {
    EndProgram();
}

void TlmOpSv::onDir1ItemDoubleClicked(QTreeWidgetItem* item) {
    showFolder(item->data(0, kPathRole).toString());
}

void TlmOpSv::onDir1CurrentItemChanged() {
    const QTreeWidgetItem* item = dir1_->currentItem();
    if (item == nullptr) return;
    const QString path = item->data(0, kPathRole).toString();
    if (path != folder_) showFolder(path);
}

void TlmOpSv::onFile1SelectionChanged() {
    const QString name = selectedFileName();
    if (name.isEmpty()) return;
    nowFile_->setText(name);
    QDir::setCurrent(folder_);
}

void TlmOpSv::onFile1ItemDoubleClicked(QListWidgetItem* item) {
    nowFile_->setText(item->text());
    QDir::setCurrent(folder_);
    onOkFileClicked();
}

void TlmOpSv::showFolder(const QString& path) {
    const QDir dir(path);
    if (!dir.isReadable()) {
        ShowMessage(this, QStringLiteral("The folder %1 cannot be read.").arg(path));
        fillFolderList();  // the highlight goes back to the folder still listed
        return;
    }
    folder_ = QDir::cleanPath(dir.absolutePath());
    fillFolderList();
    fillFileList();
}

void TlmOpSv::fillFolderList() {
    // A folder of a hundred thousand files takes a moment: the clicks made meanwhile are
    // dropped.
    BusyPointer busy;
    entries_ = ListFolder(folder_);
    dir1_->clear();
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);

    // The chain from the root down to the folder shown, then the folder's own folders.
    QStringList chain;
    for (QDir dir(folder_);;) {
        chain.prepend(dir.absolutePath());
        if (dir.isRoot() || !dir.cdUp()) break;
    }
    QTreeWidgetItem* parent = nullptr;
    for (const QString& path : chain) {
        const QString name = QDir(path).isRoot() ? path : QFileInfo(path).fileName();
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(dir1_);
        item->setText(0, name);
        item->setIcon(0, openIcon);
        item->setData(0, kPathRole, path);
        parent = item;
    }
    for (const QString& name : entries_.folders) {
        auto* item = new QTreeWidgetItem(parent);
        item->setText(0, name);
        item->setIcon(0, closedIcon);
        item->setData(0, kPathRole, ComposePath(folder_, name));
    }
    dir1_->expandAll();
    dir1_->setCurrentItem(parent);
    dir1_->scrollToItem(parent);
}

void TlmOpSv::fillFileList() {
    BusyPointer busy;
    file1_->clear();
    const FilePattern pattern(pattern_);
    QStringList names = entries_.files;
    names.removeIf([&pattern](const QString& name) { return !pattern.matches(name); });
    // The list gets its names in one piece.
    file1_->addItems(names);
}

QString TlmOpSv::selectedFileName() const {
    const QList<QListWidgetItem*> selected = file1_->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

}  // namespace kestrova::ui

#include "moc_TlmOpSv.cpp"
