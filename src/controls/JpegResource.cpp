#include "JpegResource.h"

#include "Pictures.h"

#include <QLabel>
#include <QPixmap>

// The pictures live in the windows' static library: register them before use.
static void initJpegResources() {
    Q_INIT_RESOURCE(gui);
}

// Named, so that only the JPEG plugin is loaded, not every image plugin.
QImage JpegResource(int ResourceId) {
    initJpegResources();
    return ReadPicture(QStringLiteral(":/jpeg/%1.jpg").arg(ResourceId), "jpeg");
}

void LoadJpegResource(int ResourceId, QLabel* Image) {
    if (!Image)
        return;
    const QImage picture = JpegResource(ResourceId);
    if (picture.isNull())
        Image->clear();
    else
        Image->setPixmap(QPixmap::fromImage(picture));
}
