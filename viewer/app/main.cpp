// ovview, the catalogue viewer: shows the catalogue published in its own
// directory. "ovview -Automation" (or "/Embedding") ends at once.

#include <string>
#include <vector>

#include <QApplication>

#include "platform/ui/housestyle.h"
#include "platform/ui/mediabackend.h"
#include "platform/ui/qt_prompter.h"
#include "viewer/panes/viewerbitmaps.h"
#include "viewer/panes/viewerrun.h"

int main(int argc, char** argv)
{
    // The windows are drawn in the designs' pixels.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    orv::ui::chooseMediaBackend();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ovview"));
    orv::ui::useHouseStyle();
    QApplication::setWindowIcon(orv::viewer::programIcon());

    orv::ui::QtPrompter prompter;
    orv::ui::setPrompter(&prompter);

    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return orv::viewer::RunViewer(QCoreApplication::applicationDirPath().toStdString() + "/", arguments);
}
