/*
 * Lays out the progress window in twips, which are turned into pixels by the screen's horizontal
 * and vertical dots per inch. It has a white boxed frame (label3_) and a dark bar (label4_) inside
 * it that ShowProgress widens. label1_ keeps its fixed sentence, label2_ shows the percentage, and
 * the window refuses the user's close.
 */
#include "ui/windows/Tlmindi.h"

#include <QCloseEvent>
#include <QLabel>

#include "ui/base/Placement.h"
#include "ui/windows/IndicatorProgress.h"

namespace kestrova::ui {

namespace {
constexpr int kWindowWidthTwips = 3480;
constexpr int kWindowHeightTwips = 1395;
constexpr int kFrameWidthTwips = 3000;
}  // namespace

Tlmindi::Tlmindi(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      label1_(new QLabel(QStringLiteral("Analyzing now. Wait a moment."), this)),
      label2_(new QLabel(this)),
      label3_(new QLabel(this)),
      label4_(new QLabel(this)),
      dpiX_(ScreenDpiX(parent)) {
    setObjectName(QStringLiteral("Tlmindi"));
    setWindowTitle(QStringLiteral("Indicator"));
    label1_->setObjectName(QStringLiteral("Label1"));
    label2_->setObjectName(QStringLiteral("Label2"));
    label3_->setObjectName(QStringLiteral("Label3"));
    label4_->setObjectName(QStringLiteral("Label4"));

    const double dpiY = ScreenDpiY(parent);
    const auto place = [this, dpiY](QWidget* w, int left, int top, int width, int height) {
        w->setGeometry(TwipsToPixels(left, dpiX_), TwipsToPixels(top, dpiY),
                       TwipsToPixels(width, dpiX_), TwipsToPixels(height, dpiY));
    };
    setFixedSize(TwipsToPixels(kWindowWidthTwips, dpiX_), TwipsToPixels(kWindowHeightTwips, dpiY));
    place(label1_, 300, 180, kFrameWidthTwips, 255);
    place(label2_, 1550, 600, 795, 255);
    place(label3_, 240, 960, kFrameWidthTwips, 255);
    // The bar starts with no width, inset 20 twips from the frame's left, top and bottom edges.
    place(label4_, 260, 980, 0, 215);
    label2_->setAlignment(Qt::AlignCenter);

    label3_->setFrameStyle(QFrame::Box | QFrame::Plain);
    label3_->setAutoFillBackground(true);
    QPalette frame = label3_->palette();
    frame.setColor(QPalette::Window, Qt::white);
    label3_->setPalette(frame);

    label4_->setAutoFillBackground(true);
    QPalette bar = label4_->palette();
    bar.setColor(QPalette::Window, QColor(0, 0, 64));
    label4_->setPalette(bar);

    CentreOnScreen(this);
}

void Tlmindi::ShowProgress(int g, std::int16_t groupTotal) {
    if (const auto percent = ProgressPercent(g, groupTotal)) {
        label2_->setText(QString::fromStdString(ProgressCaption(*percent)));
    }
    // The full width is kFrameWidthTwips, the frame's own width; only the bar's width changes, and
    // its height stays as placed.
    if (const auto width = ProgressBarWidth(float{kFrameWidthTwips}, g, groupTotal)) {
        label4_->resize(TwipsToPixels(*width, dpiX_), label4_->height());
    }
}

void Tlmindi::closeEvent(QCloseEvent* event) {
    // The decode writes into this window until it ends; it closes the window itself.
    event->ignore();
}

}  // namespace kestrova::ui

#include "moc_Tlmindi.cpp"
