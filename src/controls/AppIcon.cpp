#include "AppIcon.h"

#include "Pictures.h"

// The pictures live in the windows' static library: register them before use.
static void initPictureResources() {
    Q_INIT_RESOURCE(gui);
}

// PNG is built into Qt: no image plugin at all.
QPixmap ResourcePng(const QString& path) {
    initPictureResources();
    return ReadPixmap(path, "png");
}

// Drawn beforehand at the sizes it is shown at: rendering SVG at run time
// would load Qt Svg for the whole run. Larger sizes are scaled up from
// 128.
QIcon WendrelIcon() {
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128})
        icon.addPixmap(ResourcePng(QStringLiteral(":/icons/wendrel-%1.png").arg(size)));
    return icon;
}
