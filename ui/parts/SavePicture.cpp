#include "ui/parts/SavePicture.h"

#include <QDir>
#include <QImage>

#include "graphs/PictureFile.h"
#include "ui/base/BusyPointer.h"
#include "ui/base/Messages.h"

namespace kestrova::ui {

void SavePictureAs(QWidget* window, const QImage& image, const QString& name,
                   PictureFormat format) {
    const QString path = QDir::current().absoluteFilePath(name);
    QString reason;
    bool saved = false;
    {
        BusyPointer busy;
        saved = format == PictureFormat::Png ? SavePngFile(image, path, reason)
                                             : SaveBmpFile(image, path, reason);
    }
    if (!saved) {
        ShowMessage(window, QStringLiteral("The file %1 could not be saved: %2").arg(path, reason));
    }
}

}  // namespace kestrova::ui
