/*
 * Picks FFmpeg for Qt Multimedia through the environment; a variable that is set but empty counts
 * as unset.
 */
#include "platform/ui/mediabackend.h"

#include <QByteArray>
#include <QtGlobal>

namespace orv::ui {

void chooseMediaBackend()
{
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", QByteArrayLiteral("ffmpeg"));
}

}  // namespace orv::ui
