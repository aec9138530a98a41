/*
 * Asks for the pixel size of a picture in a modal dialog. SizeBox makes two spin boxes that share
 * one range, and they start at the suggested width and height. AskPictureSize returns their values
 * only when the user accepts.
 */
#include "ui/parts/PictureSizeDialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kestrova::ui {

namespace {

// Smaller says nothing; larger than this the picture file runs into hundreds of megabytes.
constexpr int kSmallestPx = 100;
constexpr int kLargestPx = 20000;

// The range is set before the value, so setValue clamps a suggestion that lies outside it; a
// suggested width of 50, for example, starts at 100.
QSpinBox* SizeBox(QWidget* parent, const char* name, int value) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(kSmallestPx, kLargestPx);
    box->setSuffix(QStringLiteral(" px"));
    box->setValue(value);
    return box;
}

}  // namespace

std::optional<QSize> AskPictureSize(QWidget* parent, QSize suggested) {
    // The dialog lives on the stack, and the spin boxes, layouts and buttons are its children, so
    // the values are read after exec and before the dialog goes away.
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("PictureSize"));
    dialog.setWindowTitle(QStringLiteral("kestrova Picture Size"));
    QSpinBox* width = SizeBox(&dialog, "Width", suggested.width());
    QSpinBox* height = SizeBox(&dialog, "Height", suggested.height());
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("&Width:"), width);
    fields->addRow(QStringLiteral("&Height:"), height);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    // The fixed object names let the buttons be found by name.
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("Command1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Command2"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    // exec blocks until the dialog closes; Cancel, or closing the window, returns no size.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return QSize(width->value(), height->value());
}

}  // namespace kestrova::ui
