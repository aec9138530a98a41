#include "ui/base/Messages.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>

#include "ui/base/Placement.h"

namespace kestrova::ui {

void ShowNotice(QWidget* parent, const QString& text, const QString& detail) {
    QMessageBox box(QMessageBox::NoIcon, kMessageTitle, text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("kestrovaMessage"));
    if (!detail.isEmpty()) box.setDetailedText(detail);
    // A message box sizes itself to its text when shown; a spanning spacer keeps it at
    // least as wide as its title needs.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(TitleRoomWidth(&box, kMessageTitle), 0, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    box.exec();
}

void ShowMessage(QWidget* parent, const QString& text, const QString& detail) {
    QApplication::beep();
    ShowNotice(parent, text, detail);
}

}  // namespace kestrova::ui
